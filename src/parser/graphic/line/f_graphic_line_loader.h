#pragma once

#include "parser/graphic/segment_record_loader.h"

// A FGraphicLine from its record keys.
class FGraphicLineLoader : public SegmentRecordLoader {
public:
    [[nodiscard]] FGraphicPtr loadChildToGraphic4Remote(const ordered_json& record) const override;
};
