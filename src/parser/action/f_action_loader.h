#pragma once

#include "action/f_action.h"
#include <QList>

#include "graphic/f_graphic.h"
#include "page/f_page.h"
#include "platform/json_qstring.h"

// Reads an action record into a new action on a page. A value of the wrong kind raises
// RecordError; a record naming a graphic that is not on the page gives none. Every key is read
// and every gid resolved before a loader changes the page, so a bad record changes nothing.
class FActionLoader {
public:
    virtual ~FActionLoader() = default;

    [[nodiscard]] FActionPtr load4Remote(const FPagePtr& page, const ordered_json& record) const;
    // Builds the kind's action.
    [[nodiscard]] virtual FActionPtr loadChildToAction4Remote(const ordered_json& record,
                                                              const FPagePtr& page) const = 0;
    // The author of a record; none without "a_u_info". Marked remote unless it is the local user,
    // and marked as a cached message.
    [[nodiscard]] static std::shared_ptr<FUserInfo> fetchUserInfoData(const ordered_json& record);

protected:
    // The page's graphic with that gid, or none.
    [[nodiscard]] static FGraphicPtr graphicOf(const FPagePtr& page, const QString& gid);
    // Page and send flag every loaded action gets.
    static void attach(FAction& action, const FPagePtr& page);
    // Text entries of a gid list that name graphics on the page (other entries skipped); the list
    // may be absent or null. `strict`: a non-text entry is an error.
    [[nodiscard]] static QList<FGraphicPtr> graphicsOfList(const ordered_json& record, const char* key,
                                                           const FPagePtr& page, bool strict);
};
