// The player control's media information and the list of the framework's decoders.

#include "platform/media/media_player.hpp"
#include "platform/media/player_impl.hpp"

namespace zorbel::media {
namespace {

// The tag a text information type reads; null for the types a file carries no text for
// (ratings, logos, banners, links).
const char* tagFor(MediaInfoType type) {
    // Each Show and Clip pair reads the same tag.
    switch (type) {
        case MediaInfoType::ShowTitle:
        case MediaInfoType::ClipTitle: return GST_TAG_TITLE;
        case MediaInfoType::ShowAuthor:
        case MediaInfoType::ClipAuthor: return GST_TAG_ARTIST;
        case MediaInfoType::ShowCopyright:
        case MediaInfoType::ClipCopyright: return GST_TAG_COPYRIGHT;
        case MediaInfoType::ShowDescription:
        case MediaInfoType::ClipDescription: return GST_TAG_COMMENT;
        case MediaInfoType::ShowMoreInfo:
        case MediaInfoType::ClipMoreInfo: return GST_TAG_HOMEPAGE;
        // For these types tagText gets a null tag and returns empty text.
        default: return nullptr;
    }
}

std::string tagText(const GstTagList* tags, const char* tag) {
    if (!tags || !tag) return {};
    gchar* raw = nullptr;
    // A missing tag returns false and leaves nothing to free. Otherwise the string is owned by
    // GCharPtr and released with g_free.
    if (!gst_tag_list_get_string(tags, tag, &raw)) return {};
    GCharPtr text(raw);
    return text ? std::string(text.get()) : std::string();
}

}  // namespace

std::string MediaPlayer::information(int32_t infoType) const {
    const Impl& p = *impl_;
    // With no open pipeline every type reads empty, the file name included.
    if (!p.pipeline) return {};
    const auto type = static_cast<MediaInfoType>(infoType);
    // The name is the string passed to open, not a tag.
    if (type == MediaInfoType::ShowFilename || type == MediaInfoType::ClipFilename) return p.fileName;
    if (type == MediaInfoType::ShowDescription || type == MediaInfoType::ClipDescription) {
        std::string comment = tagText(p.tags.get(), GST_TAG_COMMENT);
        // The comment tag comes first. The description tag is read only when the comment is
        // missing or empty.
        return comment.empty() ? tagText(p.tags.get(), GST_TAG_DESCRIPTION) : comment;
    }
    return tagText(p.tags.get(), tagFor(type));
}

std::vector<std::string> installedCodecs() {
    ensureGstreamer();
    std::vector<std::string> codecs;
    // Audio decoders are listed first, then video decoders. Nothing removes a name that both
    // passes return.
    for (GstElementFactoryListType media :
         {GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO, GST_ELEMENT_FACTORY_TYPE_MEDIA_VIDEO}) {
        FeatureListPtr list(
            gst_element_factory_list_get_elements(GST_ELEMENT_FACTORY_TYPE_DECODER | media, GST_RANK_MARGINAL));
        for (GList* item = list.get(); item; item = item->next) {
            const char* name =
                gst_element_factory_get_metadata(GST_ELEMENT_FACTORY(item->data), GST_ELEMENT_METADATA_LONGNAME);
            // Factories without a long name are skipped.
            if (name) codecs.emplace_back(name);
        }
    }
    return codecs;
}

}  // namespace zorbel::media
