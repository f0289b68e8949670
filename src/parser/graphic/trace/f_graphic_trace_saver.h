/*
 * Declares the saver that adds a trace's pen and point keys to a record already holding common
 * ones.
 */
#pragma once

#include "parser/graphic/f_graphic_saver.h"

// The FGraphicTrace record keys.
class FGraphicTraceSaver : public FGraphicSaver {
public:
    [[nodiscard]] std::optional<ordered_json> saveChildToString(ordered_json record,
                                                                const FGraphicPtr& graphic) const override;
};
