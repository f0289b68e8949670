/*
 * Parses under the default record limits; the size stays 0 when no record results.
 */
#include "platform/port_record.h"

#include "platform/record_text.h"

PortRecord PortRecord::read(std::string_view text) {
    PortRecord out;
    out.record = RecordText::parse(text, RecordText::Limits{}, &out.why);
    if (out.record) out.bytes = RecordText::footprint(*out.record);
    return out;
}
