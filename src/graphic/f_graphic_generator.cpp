/*
 * Maps type ids to creator functions and stamps each graphic they make with a new gid.
 * createGraphic looks up the creator, runs it through _createInstance and sets the gid last, so a
 * null result never carries one.
 */
#include "graphic/f_graphic_generator.h"

#include <exception>

#include "model/utils.h"
#include "platform/wb_log.h"

FGraphicGenerator::FGraphicGenerator() = default;

void FGraphicGenerator::addCreator(int type, Creator creator) { creators[type] = std::move(creator); }

QString FGraphicGenerator::_generateGraphicId() {
    QString letters;
    for (int i = 0; i < 3; ++i) {
        letters += QChar(QLatin1Char('A').unicode() + random.nextInt(26));
    }
    return letters;
}

FGraphicPtr FGraphicGenerator::_createInstance(const Creator& creator) {
    try {
        // An empty function is turned into an exception so that it is logged like a creator that
        // throws.
        if (!creator) {
            throw std::runtime_error("no constructor registered");
        }
        return creator();
    } catch (const std::exception& e) {
        WbLog::log(e.what());
        return nullptr;
    }
}

FGraphicPtr FGraphicGenerator::createGraphic(int type) {
    ++counter;
    const QString letters = _generateGraphicId();
    const auto it = creators.find(type);
    if (it == creators.end()) {
        return nullptr;
    }
    FGraphicPtr graphic = _createInstance(it->second);
    if (!graphic) {
        return nullptr;
    }
    // Counter 7, letters QXB and a time ending in 045 give g_7_QXB_45: the milliseconds are not
    // padded.
    graphic->gid = QStringLiteral("g_") + QString::number(counter) + QStringLiteral("_") + letters +
                   QStringLiteral("_") + QString::number(Utils::getCurrentTS() % 1000);
    return graphic;
}
