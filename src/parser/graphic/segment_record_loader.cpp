/*
 * Gathers a segment's style and ends into optionals, so that a loader can tell an absent key from
 * a given one.
 */
#include "parser/graphic/segment_record_loader.h"

#include "parser/record_read.h"

SegmentRecordLoader::SegmentRecord SegmentRecordLoader::readStyle(const ordered_json& record) {
    SegmentRecord r;
    r.canvas = readCanvasSize(record);
    r.strokeSize = readSize(record, "ps");
    r.color = readColor(record, "pc");
    return r;
}

void SegmentRecordLoader::readEnds(const ordered_json& record, SegmentRecord& into) {
    // A missing or shorter list leaves the end unset, which is not an error.
    if (const auto* v = RecordRead::find(record, "pps"); v && v->is_array() && v->size() >= 2) {
        into.start = RecordRead::pointPairOf(*v, "pps");
    }
    if (const auto* v = RecordRead::find(record, "ppe"); v && v->is_array() && v->size() >= 2) {
        into.end = RecordRead::pointPairOf(*v, "ppe");
    }
}
