#include "platform/media/Media.h"

namespace media {

int BytesPerPixel(Subtype subtype) {
    switch (subtype) {
    case Subtype::RGB8: return 1;
    case Subtype::RGB565:
    case Subtype::RGB555: return 2;
    case Subtype::RGB24: return 3;
    case Subtype::RGB32:
    case Subtype::ARGB32: return 4;
    case Subtype::Unknown:
    case Subtype::MJPG: return 0;
    }
    return 0;
}

MediaType MakeVideoType(Subtype subtype, int32_t width, int32_t height, RefTime frameDuration) {
    MediaType t;
    t.major = MajorType::Video;
    t.subtype = subtype;
    t.formatType = FormatType::VideoInfo;
    t.video = VideoInfo{width, height, frameDuration};
    return t;
}

size_t FrameBytes(const MediaType& type) {
    if (type.major != MajorType::Video || type.formatType != FormatType::VideoInfo || type.video.width <= 0 ||
        type.video.height <= 0)
        return 0;
    return size_t(type.video.width) * size_t(type.video.height) * size_t(BytesPerPixel(type.subtype));
}

} // namespace media
