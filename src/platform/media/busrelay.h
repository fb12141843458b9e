// Relays what a player's pipeline says, on whichever GStreamer thread says
// it, to the board's thread as queued calls: its errors (those of the video
// sink told apart), its end and the news that its length may be known. A
// sink's request for a window is answered on the spot. Nothing here touches
// a widget from another thread, and every message is released once read, so
// none piles up in the bus or keeps alive the element that posted it.
#pragma once

#include "platform/media/gst.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>

namespace platform::media {

class WindowHandover;

class BusRelay {
public:
    enum class Report { Error, VideoSinkError, End, Length };
    using Handler = std::function<void(Report, const QString& text)>;

    // Listens to `pipeline`'s bus; reports reach `handler` on the thread of
    // `receiver`, and never once `receiver` is gone.
    BusRelay(GstElement* pipeline, QObject* receiver, WindowHandover& handover, Handler handler);
    // Stops listening. The pipeline must be down: no thread posts any more.
    ~BusRelay();
    BusRelay(const BusRelay&) = delete;
    BusRelay& operator=(const BusRelay&) = delete;

    // Whatever was posted before is dropped undelivered: it concerns media
    // given up since.
    void forgetEarlier() { generation_.fetch_add(1); }
    // The video sink whose errors, and those of the elements inside it, are
    // reported as its own. Set while the pipeline is down.
    void watchVideoSink(GstElement* sink) { videoSink_.store(sink); }

private:
    static GstBusSyncReply onMessage(GstBus*, GstMessage* msg, gpointer self);
    void relay(GstMessage* msg);

    GstElement* pipeline_;
    QObject* receiver_;
    WindowHandover& handover_;
    Handler handler_;
    std::atomic<unsigned> generation_{0};
    std::atomic<GstElement*> videoSink_{nullptr};
};

} // namespace platform::media
