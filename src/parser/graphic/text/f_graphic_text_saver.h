/*
 * Declares the saver that adds a text graphic's own keys to a record already holding the common
 * ones.
 */
#pragma once

#include "parser/graphic/f_graphic_saver.h"

// The FGraphicText record keys.
class FGraphicTextSaver : public FGraphicSaver {
public:
    [[nodiscard]] std::optional<ordered_json> saveChildToString(ordered_json record,
                                                                const FGraphicPtr& graphic) const override;
};
