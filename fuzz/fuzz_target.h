#pragma once

// The two libFuzzer entry points of a target that feeds one input to an entry of fuzz_entries.h:
// an offscreen Qt application and the board's name tables made once, oversized inputs skipped.

#include <QApplication>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "fuzz_entries.h"

namespace fuzzentries {

// The board's own log lines (debug messages) would cost more than the inputs; warnings and worse
// still show.
inline QtMessageHandler& standardHandler() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

inline void dropDebugLines(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type == QtDebugMsg) return;
    if (standardHandler())
        standardHandler()(type, context, text);
    else
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

inline int initializeTarget(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: the windows the targets keep live to the end of the process too.
    new QApplication(*argc, *argv);
    standardHandler() = qInstallMessageHandler(dropDebugLines);
    prepareBoard();
    return 0;
}

template <class Entry>
int runOne(Entry entry, std::size_t maxInput, const std::uint8_t* data, std::size_t size) {
    if (size > maxInput) return 0;
    entry(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}

}  // namespace fuzzentries

#define WB_FUZZ_TARGET(entry, maxInput)                                                 \
    extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {                      \
        return fuzzentries::initializeTarget(argc, argv);                               \
    }                                                                                   \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { \
        return fuzzentries::runOne(entry, maxInput, data, size);                        \
    }
