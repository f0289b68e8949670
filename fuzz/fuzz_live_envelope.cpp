/*
 * Passes each libFuzzer input within the size cap to liveEnvelope as a text view, on a board
 * prepared once at start.
 */
#include <QGuiApplication>
#include <cstdint>
#include <string_view>

#include "fuzz_entries.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Must precede the application, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    fuzzentries::prepareBoard();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > fuzzentries::kMaxInput) return 0;
    fuzzentries::liveEnvelope(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
