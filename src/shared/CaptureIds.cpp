/*
 * Turns the five RGB subtype ids into the media layer's enum by comparison; other ids,
 * MEDIASUBTYPE_CaptureAuto included, come out as Unknown.
 */
#include "shared/CaptureIds.h"

media::Subtype SubtypeOfGuid(const media::Guid& guid) {
    if (guid == MEDIASUBTYPE_RGB32) return media::Subtype::RGB32;
    if (guid == MEDIASUBTYPE_RGB24) return media::Subtype::RGB24;
    if (guid == MEDIASUBTYPE_RGB555) return media::Subtype::RGB555;
    if (guid == MEDIASUBTYPE_RGB565) return media::Subtype::RGB565;
    if (guid == MEDIASUBTYPE_RGB8) return media::Subtype::RGB8;
    return media::Subtype::Unknown;
}
