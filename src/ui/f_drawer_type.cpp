/*
 * Converts steps to and from integer codes and names; kStepNames is indexed by the enum value, so
 * its order and length must follow the enum.
 */
#include "ui/f_drawer_type.h"

#include <array>

namespace {
constexpr std::array<const char*, 13> kStepNames = {"start",      "doing",   "end",      "undo",     "redo",
                                                "invalidate", "addName", "reCreate", "selected", "unSelected",
                                                "transform",  "modify",  "copy"};
}

std::optional<FDrawerType> FDrawerTypes::fromCode(int code) {
    // Code 12 gives copy, while -1 and 13 give none.
    if (code < 0 || code >= static_cast<int>(kStepNames.size())) return std::nullopt;
    return static_cast<FDrawerType>(code);
}

QString FDrawerTypes::name(FDrawerType type) {
    return QString::fromLatin1(kStepNames.at(static_cast<std::size_t>(type)));
}

QString FDrawerTypes::textForm(FDrawerType type) { return QStringLiteral("FDrawerType.") + name(type); }
