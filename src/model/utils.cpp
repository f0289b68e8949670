#include "model/utils.h"

#include "model/f_global_data_manager.h"
#include "platform/wb_clock.h"

qint64 Utils::getCurrentTS() { return WbClock::nowMs(); }

bool Utils::isPathEmpty(const QPainterPath& path) {
    const QRectF b = path.boundingRect();
    return b.left() >= b.right() || b.top() >= b.bottom();
}

void Utils::throwNotConvertible() { throw std::invalid_argument("无法转换为指定的数值类型"); }

void Utils::checkEncodable(const ordered_json& value) {
    if (value.is_number_float() && !std::isfinite(value.get<double>())) {
        throw std::invalid_argument("convertComplexMapToJson: a number is not finite");
    }
    if (value.is_structured()) {
        for (const auto& element : value) {
            checkEncodable(element);
        }
    }
}

std::string Utils::convertComplexMapToJson(const ordered_json& map) {
    checkEncodable(map);
    return map.dump();
}

double Utils::distanceOf(QPointF a, QPointF b) {
    double dx = b.x() - a.x();
    double dy = b.y() - a.y();
    // NaN fails "<= 1", so it leaves the distance unscaled.
    if (a.x() <= 1 && a.y() <= 1 && b.x() <= 1 && b.y() <= 1) {
        const GlobalDataManager& g = GlobalDataManager::instance();
        dx *= g.drawerWidth;
        dy *= g.drawerHeight;
    }
    return std::sqrt(dx * dx + dy * dy);
}
