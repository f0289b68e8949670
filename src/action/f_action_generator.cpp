/*
 * Makes actions by type code and stamps each with an id. addCreator fills a small list that
 * createAction searches; the creator found there builds the action for the page, and the id is
 * then put together from the page id, a running counter, random letters and the current time. An
 * unregistered type or a throwing creator yields null, not an exception.
 */
#include "action/f_action_generator.h"

#include <exception>

#include "action/f_action.h"
#include "page/f_page.h"
#include "platform/wb_clock.h"
#include "platform/wb_log.h"

FActionGenerator::FActionGenerator() = default;

void FActionGenerator::addCreator(int type, Creator creator) {
    for (auto& entry : creators) {
        if (entry.first == type) {
            // Replaced in place, so the list keeps one entry per type and its order.
            entry.second = std::move(creator);
            return;
        }
    }
    creators.emplace_back(type, std::move(creator));
}

bool FActionGenerator::hasCreator(int type) const {
    for (const auto& entry : creators) {
        if (entry.first == type) {
            // An entry holding an empty function counts as no creator, just as createAction treats
            // it.
            return static_cast<bool>(entry.second);
        }
    }
    return false;
}

QString FActionGenerator::generateActionMapId() {
    QString letters;
    for (int i = 0; i < 3; ++i) {
        letters.append(QChar(65 + random.nextInt(25)));
    }
    return letters;
}

QString FActionGenerator::secondsText(qint64 ms) {
    // Integer arithmetic: double formatting either rounds to 6 digits or goes scientific.
    const bool negative = ms < 0;
    // The sign is split off first, because -500 / 1000 is 0 and would lose it: -500 becomes
    // "-0.5". For 1500 the fraction "500" is trimmed to "5", giving "1.5".
    const qint64 magnitude = negative ? -ms : ms;
    QString fraction = QStringLiteral("%1").arg(magnitude % 1000, 3, 10, QLatin1Char('0'));
    while (fraction.size() > 1 && fraction.endsWith(QLatin1Char('0'))) {
        fraction.chop(1);
    }
    return (negative ? QStringLiteral("-") : QString()) + QString::number(magnitude / 1000) +
           QLatin1Char('.') + fraction;
}

std::shared_ptr<FAction> FActionGenerator::createAction(int type, const std::shared_ptr<FPage>& page) {
    counter += 1;
    const QString letters = generateActionMapId();
    const qint64 now = WbClock::nowMs();

    Creator creator;
    for (const auto& entry : creators) {
        if (entry.first == type) {
            creator = entry.second;
        }
    }
    if (!creator) {
        return nullptr;
    }
    std::shared_ptr<FAction> action;
    try {
        action = creator(page);
    } catch (const std::exception& e) {
        WbLog::log(QStringLiteral("Error during action creation: ") + QString::fromUtf8(e.what()));
        return nullptr;
    } catch (...) {
        WbLog::log(QStringLiteral("Error during action creation: unknown error"));
        return nullptr;
    }
    if (!action) {
        return nullptr;
    }
    const QString pageId = page ? page->id : QString();
    // Page "p", third call, letters ABC and 1700000000120 ms give "p_a_3_ABC_1700000000.12".
    // Without a page the id starts with "_a_".
    action->id = pageId + QStringLiteral("_a_") + QString::number(counter) + QLatin1Char('_') + letters +
                 QLatin1Char('_') + secondsText(now);
    return action;
}
