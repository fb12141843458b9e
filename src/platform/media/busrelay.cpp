/*
 * Intercepts a GStreamer pipeline's bus messages on the thread that posts them and passes a few
 * kinds on to a handler in the receiver's thread. Requests for a window go to the handover on the
 * spot, while errors, end of stream and length changes are queued through Qt's event loop. Each
 * message is dropped afterwards, so none reaches the bus's own queue.
 */
#include "platform/media/busrelay.h"

#include "platform/media/videosurface.h"

#include <gst/video/videooverlay.h>

namespace platform::media {

BusRelay::BusRelay(GstElement* pipeline, QObject* receiver, WindowHandover& handover, Handler handler)
    : pipeline_(pipeline), receiver_(receiver), handover_(handover), handler_(std::move(handler))
{
    Ref<GstBus> bus(gst_element_get_bus(pipeline_));
    gst_bus_set_sync_handler(bus.get(), &BusRelay::onMessage, this, nullptr);
}

BusRelay::~BusRelay()
{
    Ref<GstBus> bus(gst_element_get_bus(pipeline_));
    gst_bus_set_sync_handler(bus.get(), nullptr, nullptr, nullptr);
}

GstBusSyncReply BusRelay::onMessage(GstBus*, GstMessage* msg, gpointer self)
{
    // A sync handler that drops a message owns it: the bus does not release
    // it. Left alive, every message would also keep alive the element that
    // posted it, and with it the decoders of every file played.
    static_cast<BusRelay*>(self)->relay(msg);
    gst_message_unref(msg);
    return GST_BUS_DROP;
}

void BusRelay::relay(GstMessage* msg)
{
    GstObject* from = GST_MESSAGE_SRC(msg);
    // Dealt with before returning to the sink, which goes on to open a window of its own if it has
    // been given no handle by then.
    if (gst_is_video_overlay_prepare_window_handle_message(msg)) {
        if (GST_IS_VIDEO_OVERLAY(from))
            handover_.drawerAsks(GST_ELEMENT(from));
        return;
    }
    Report what;
    QString text;
    switch (GST_MESSAGE_TYPE(msg)) {
    case GST_MESSAGE_ERROR: {
        GError* err = nullptr;
        gst_message_parse_error(msg, &err, nullptr);
        text = QString::fromUtf8(err ? err->message : "the player failed");
        if (err)
            g_error_free(err);
        GstElement* sink = videoSink_.load();
        // The error may come from an element nested inside the sink, so the source's ancestors are
        // checked as well as the source itself.
        const bool bySink =
            sink && from && (from == GST_OBJECT(sink) || gst_object_has_as_ancestor(from, GST_OBJECT(sink)));
        what = bySink ? Report::VideoSinkError : Report::Error;
        break;
    }
    case GST_MESSAGE_EOS:
        what = Report::End;
        break;
    // A duration may become available only once preroll is done, so both messages give the same
    // report.
    case GST_MESSAGE_ASYNC_DONE:
    case GST_MESSAGE_DURATION_CHANGED:
        what = Report::Length;
        break;
    default:
        return;
    }
    // Taken when the message is posted and compared again when the queued call runs: a report
    // stamped 4 is discarded if generation_ has become 5 in the meantime.
    const unsigned generation = generation_.load();
    QMetaObject::invokeMethod(
        receiver_,
        [this, generation, what, text] {
            if (generation == generation_.load())
                handler_(what, text);
        },
        Qt::QueuedConnection);
}

} // namespace platform::media
