// The Code 39 drawer on real picture boxes, headless: the narrow width from
// the box's height, the box's width, what is skipped and what is drawn, read
// back from the pixels with the published Code 39 table; the copy to the
// clipboard.
#include "platform/ui/controls.h"
#include "services/barcode39.h"
#include "support/app.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMimeData>

#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using platform::ui::PictureBox;

// Code 39 as published: bar, space, bar, space, ... bar; 1 is a wide element.
const std::map<std::string, char>& code39()
{
    static const std::map<std::string, char> table = [] {
        const std::pair<char, const char*> rows[] = {
            {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"}, {'4', "000110001"},
            {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"}, {'8', "100100100"}, {'9', "001100100"},
            {'A', "100001001"}, {'B', "001001001"}, {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"},
            {'F', "001011000"}, {'G', "000001101"}, {'H', "100001100"}, {'I', "001001100"}, {'J', "000011100"},
            {'K', "100000011"}, {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"}, {'O', "100010010"},
            {'P', "001010010"}, {'Q', "000000111"}, {'R', "100000110"}, {'S', "001000110"}, {'T', "000010110"},
            {'U', "110000001"}, {'V', "011000001"}, {'W', "111000000"}, {'X', "010010001"}, {'Y', "110010000"},
            {'Z', "011010000"}, {'-', "010000101"}, {'.', "110000100"}, {' ', "011000100"}, {'*', "010010100"},
            {'$', "010101000"}, {'/', "010100010"}, {'+', "010001010"}, {'%', "000101010"},
        };
        std::map<std::string, char> t;
        for (const auto& [c, bits] : rows)
            t[bits] = c;
        return t;
    }();
    return table;
}

bool isBlack(QRgb p) { return qRed(p) == 0 && qGreen(p) == 0 && qBlue(p) == 0; }
bool isWhite(QRgb p) { return qRed(p) == 255 && qGreen(p) == 255 && qBlue(p) == 255; }

// The symbol one row of the picture shows, start and stop included ("*AB*"),
// or a reason why it is none. Every character must be a gap of one narrow
// width followed by nine elements of one or two narrow widths.
std::string readRow(const QImage& image, int y, int b)
{
    std::vector<std::pair<bool, int>> runs; // black?, width
    for (int x = 0; x < image.width(); ++x) {
        const QRgb p = image.pixel(x, y);
        if (!isBlack(p) && !isWhite(p))
            return "a pixel neither black nor white at x=" + std::to_string(x);
        if (runs.empty() || runs.back().first != isBlack(p))
            runs.push_back({isBlack(p), 0});
        ++runs.back().second;
    }
    std::string text;
    std::size_t i = 0;
    while (i + 10 < runs.size()) {
        if (runs[i].first || runs[i].second != b)
            return text + " | no narrow gap before a character";
        std::string bits;
        for (std::size_t k = 1; k <= 9; ++k) {
            const auto [black, width] = runs[i + k];
            if (black != (k % 2 == 1) || (width != b && width != 2 * b))
                return text + " | element " + std::to_string(k) + " is " + std::to_string(width) + " wide";
            bits += width == 2 * b ? '1' : '0';
        }
        const auto it = code39().find(bits);
        if (it == code39().end())
            return text + " | no Code 39 character " + bits;
        text += it->second;
        i += 10;
    }
    // After the stop character: one white narrow box and the margin, both
    // white on a white box.
    if (i + 1 != runs.size() || runs[i].first || runs[i].second != 2 * b)
        return text + " | no white end of two narrow widths";
    return text;
}

struct BarcodeTest : ::testing::Test {
    static void SetUpTestSuite() { support::application(); }

    // A white box without border, as Fcetak's is.
    static std::unique_ptr<PictureBox> box(int width, int height)
    {
        auto p = std::make_unique<PictureBox>();
        p->setBackColor(Qt::white);
        p->resize(width, height);
        return p;
    }
    static int barBottom(const PictureBox& p)
    {
        return static_cast<int>(std::nearbyint(p.height() - 1.5 * QFontMetricsF(p.font()).height()));
    }
};

TEST_F(BarcodeTest, TheNarrowWidthFollowsTheHeightAndTheWidthFollowsTheBarcode)
{
    struct Case {
        int height;
        int b;
    } cases[] = {{100, 2}, {140, 4}, {19, 1}, {60, 2}, {20, 1}, {200, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        auto p = box(300, c.height);
        services::Buat_Barcode39("A", *p);
        EXPECT_EQ(p->width(), 41 * c.b); // start, A, stop, a white box, the margin
        EXPECT_EQ(p->height(), c.height);
        services::Buat_Barcode39("HELLO", *p);
        EXPECT_EQ(p->width(), (5 + 2) * 13 * c.b + 2 * c.b);
    }
}

TEST_F(BarcodeTest, TheLetterAIsEightyTwoPixelsAtNarrowWidthTwo)
{
    auto p = box(500, 100);
    services::Buat_Barcode39("A", *p);
    EXPECT_EQ(p->width(), 82);
    EXPECT_EQ(readRow(p->image(), 0, 2), "*A*");
}

TEST_F(BarcodeTest, EveryCharacterOfCode39ReadsBack)
{
    const QString all = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    auto p = box(100, 140);
    services::Buat_Barcode39(all, *p);
    const QImage image = p->image();
    const int bottom = barBottom(*p);
    ASSERT_GT(bottom, 10);
    // The bars are whole from the top to their bottom, and the band below
    // them is left free for a caption.
    for (int y : {0, bottom / 2, bottom - 1})
        EXPECT_EQ(readRow(image, y, 4), "*" + all.toStdString() + "*") << "row " << y;
    for (int y = bottom; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_TRUE(isWhite(image.pixel(x, y))) << x << "," << y;
}

TEST_F(BarcodeTest, LowerCaseIsDrawnAsCapitalsAndCharactersOutsideCode39AreSkipped)
{
    auto reference = box(300, 100);
    auto p = box(300, 100);
    services::Buat_Barcode39("ABC", *reference);
    services::Buat_Barcode39("abc", *p);
    EXPECT_EQ(p->image(), reference->image());

    services::Buat_Barcode39("AB", *reference);
    services::Buat_Barcode39("A#B", *p);
    EXPECT_EQ(p->image(), reference->image());

    services::Buat_Barcode39(QString::fromUtf8("a@b!c\u00e9~"), *p);
    EXPECT_EQ(readRow(p->image(), 0, 2), "*ABC*");
    // A character that is skipped still counts in no width: the box is that
    // of "ABC".
    EXPECT_EQ(p->width(), (3 + 2) * 13 * 2 + 4);
}

TEST_F(BarcodeTest, AnEmptyTextClearsTheBoxAndKeepsItsSize)
{
    auto p = box(300, 100);
    services::Buat_Barcode39("A", *p);
    ASSERT_EQ(p->width(), 82);
    services::Buat_Barcode39("", *p);
    EXPECT_EQ(p->size(), QSize(82, 100));
    QImage blank(p->size(), QImage::Format_RGB32);
    blank.fill(Qt::white);
    EXPECT_EQ(p->image(), blank);
}

TEST_F(BarcodeTest, TheDrawingPositionIsLeftUnderTheBarsForACaption)
{
    auto p = box(300, 100);
    services::Buat_Barcode39("AB", *p);
    const QPointF at = p->currentPosition();
    const QFontMetricsF metrics(p->font());
    EXPECT_DOUBLE_EQ(at.x(), (p->width() - metrics.horizontalAdvance("AB")) / 2);
    EXPECT_GT(at.y(), barBottom(*p));
    EXPECT_LT(at.y() + metrics.height(), p->height());
}

TEST_F(BarcodeTest, TheCopyPutsTheDrawnBarcodeOnTheClipboardAndIntoThePicture)
{
    QGuiApplication::clipboard()->setText("something else");
    auto p = box(300, 100);
    services::Buat_Barcode39("COPY", *p);
    const QImage drawn = p->image();
    services::Salin_Barcode(*p);

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasImage());
    EXPECT_FALSE(data->hasText()) << "the clipboard was cleared first";
    const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(copied, drawn);
    EXPECT_EQ(readRow(copied, 0, 2), "*COPY*");
    EXPECT_EQ(p->picture().toImage().convertToFormat(QImage::Format_RGB32), drawn);

    // With the barcode now its picture, clearing the drawing still shows it.
    p->cls();
    EXPECT_EQ(p->image(), drawn);
}

} // namespace
