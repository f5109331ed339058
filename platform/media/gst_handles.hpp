#pragma once
// Owners of the media framework's handles: every GStreamer or GLib object the player control
// holds is released by its owner, also when an exception leaves the scope. ensureGstreamer()
// starts the framework once per process, before the first handle is made.

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <memory>

namespace zorbel::media {

void ensureGstreamer();

struct GstObjectUnref {
    void operator()(void* object) const { gst_object_unref(object); }
};
struct GstMessageUnref {
    void operator()(GstMessage* message) const { gst_message_unref(message); }
};
struct GstSampleUnref {
    void operator()(GstSample* sample) const { gst_sample_unref(sample); }
};
struct GstCapsUnref {
    void operator()(GstCaps* caps) const { gst_caps_unref(caps); }
};
struct GstTagListUnref {
    void operator()(GstTagList* tags) const { gst_tag_list_unref(tags); }
};
struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GFree {
    void operator()(void* memory) const { g_free(memory); }
};
struct PluginFeatureListFree {
    void operator()(GList* list) const { gst_plugin_feature_list_free(list); }
};

using ElementPtr = std::unique_ptr<GstElement, GstObjectUnref>;
using BusPtr = std::unique_ptr<GstBus, GstObjectUnref>;
using AppSinkPtr = std::unique_ptr<GstAppSink, GstObjectUnref>;
using MessagePtr = std::unique_ptr<GstMessage, GstMessageUnref>;
using SamplePtr = std::unique_ptr<GstSample, GstSampleUnref>;
using CapsPtr = std::unique_ptr<GstCaps, GstCapsUnref>;
using TagListPtr = std::unique_ptr<GstTagList, GstTagListUnref>;
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using GCharPtr = std::unique_ptr<gchar, GFree>;
using FeatureListPtr = std::unique_ptr<GList, PluginFeatureListFree>;

// The stream time of the buffer's first frame in nanoseconds (its place in the media, which a
// seek or a loop does not shift), from the sample's segment; -1 when the buffer has no time.
int64_t streamTimeOf(GstSample* sample, GstBuffer* buffer);

// A mapped buffer, unmapped when the owner goes.
class MappedBuffer {
public:
    explicit MappedBuffer(GstBuffer* buffer) : buffer_(buffer) {
        mapped_ = gst_buffer_map(buffer_, &info_, GST_MAP_READ);
    }
    ~MappedBuffer() {
        if (mapped_) gst_buffer_unmap(buffer_, &info_);
    }
    MappedBuffer(const MappedBuffer&) = delete;
    MappedBuffer& operator=(const MappedBuffer&) = delete;

    explicit operator bool() const { return mapped_; }
    const guint8* data() const { return info_.data; }
    size_t size() const { return info_.size; }

private:
    GstBuffer* buffer_;
    GstMapInfo info_{};
    bool mapped_ = false;
};

}  // namespace zorbel::media
