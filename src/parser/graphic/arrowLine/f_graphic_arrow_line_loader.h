#pragma once

#include "parser/graphic/segment_record_loader.h"

// A FGraphicArrowLine from its record keys.
class FGraphicArrowLineLoader : public SegmentRecordLoader {
public:
    [[nodiscard]] FGraphicPtr loadChildToGraphic4Remote(const ordered_json& record) const override;
};
