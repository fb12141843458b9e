/*
 * Sets up the Qt application, settings, media back ends and board forms in that order, then hands
 * control to startup::Main, whose result is the exit code.
 */
#include "boards/forms.h"
#include "boards/shell/program.h"
#include "platform/media/mediacommands.h"
#include "platform/media/mediaplayer.h"
#include "platform/media/soundplayer.h"
#include "startup/config.h"
#include "startup/entry.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Display");
    // Comes before the config() reads below, which take the sink names from the settings.
    startup::loadConfig();
    const std::string sink = startup::config().file.get("audio.sink", "");
    platform::media::setSoundPlayer(platform::media::makeGstSoundPlayer(sink));
    platform::media::setMediaCommands(platform::media::makeGstMediaCommands(sink));
    // Video sink first, then the audio sink that sounds and media commands also use.
    platform::media::setVideoOutputs({startup::config().file.get("video.sink", ""), sink});
    // Before any board shows: the first scheduled sound then starts as
    // briefly as every later one.
    platform::media::preloadMp3Plugins(sink);
    boards::attachAll(boards::forms());
    boards::installBoardScreens(boards::forms());
    return startup::Main();
}
