/*
 * Reads the configuration, installs the sound and media players, attaches behaviour to the board
 * forms and hands control to start-up, whose result becomes the exit code.
 */
#include "app/program.h"
#include "boards/forms.h"
#include "platform/media/mediacommands.h"
#include "platform/media/mediaplayer.h"
#include "platform/media/soundplayer.h"
#include "settings/config.h"
#include "startup/entry.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Display");
    // Has to run before the calls below, since the audio and video sinks they receive are read
    // from the loaded settings.
    settings::loadConfig();
    const std::string& sink = settings::config().audioSink;
    platform::media::setSoundPlayer(platform::media::makeGstSoundPlayer(sink));
    platform::media::setMediaCommands(platform::media::makeGstMediaCommands(sink));
    platform::media::setVideoOutputs({settings::config().videoSink, sink});
    // Before any board shows: the first scheduled sound then starts as
    // briefly as every later one.
    platform::media::preloadMp3Plugins(sink);
    app::attachAll(boards::forms());
    app::installBoardScreens(boards::forms());
    return startup::Main();
}
