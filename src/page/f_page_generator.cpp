/*
 * Creates a page and gives it its id; putting it in a board's list and setting its delegate is
 * left to the caller.
 */
#include "page/f_page_generator.h"

#include "platform/wb_clock.h"

FPagePtr FPageGenerator::createPage() {
    FPagePtr page = FPage::create();
    page->id = generatePageId();
    return page;
}

QString FPageGenerator::generatePageId() {
    QString id = QStringLiteral("p_");
    // The numbers are appended as decimal digits, not as letters: 65, 70 and 89 give "p_657089_".
    for (int i = 0; i < 3; ++i) id += QString::number(random.nextInt(25) + 65);
    return id + QStringLiteral("_") + QString::number(WbClock::nowMs());
}
