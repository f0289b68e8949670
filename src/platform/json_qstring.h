#pragma once

#include <QString>

#include <nlohmann/json.hpp>

// Records, property maps and host messages are nlohmann::ordered_json; QString travels as UTF-8
// text so model code can read and write its strings directly.
NLOHMANN_JSON_NAMESPACE_BEGIN
template <>
struct adl_serializer<QString> {
    template <typename BasicJson>
    static void to_json(BasicJson& j, const QString& s) {
        j = s.toStdString();
    }
    template <typename BasicJson>
    static void from_json(const BasicJson& j, QString& s) {
        s = QString::fromStdString(j.template get<std::string>());
    }
};
NLOHMANN_JSON_NAMESPACE_END

using ordered_json = nlohmann::ordered_json;
