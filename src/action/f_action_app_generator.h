#pragma once

#include <memory>

#include "action/f_action_generator.h"

class FAction;
class FPage;
class FUserInfo;

// The application-wide action factory of gestures, toolbar and the name-label checker. Every
// action kind registers its creation code in the constructor (f_action_app_generator.cpp).
class FActionAppGenerator {
public:
    [[nodiscard]] static FActionAppGenerator& instanceApp();

    FActionGenerator generator;

    // A new action of that code by `userInfo`, filed in the page's history (all kinds but the
    // select actions); none for an unregistered code.
    [[nodiscard]] static std::shared_ptr<FAction> generateActionWithUserInfo(
        const std::shared_ptr<FPage>& page, int type, const std::shared_ptr<FUserInfo>& userInfo);

    [[nodiscard]] std::shared_ptr<FAction> _generateAction(int type, const std::shared_ptr<FPage>& page,
                                                           const std::shared_ptr<FUserInfo>& userInfo);
    // A new action of that code by `userInfo` that is not filed in any history: for the board's
    // own housekeeping (the name-label expiry), which must not cost the user their redo list.
    [[nodiscard]] std::shared_ptr<FAction> generateUnfiledAction(int type, const std::shared_ptr<FPage>& page,
                                                                 const std::shared_ptr<FUserInfo>& userInfo);

    // A fresh generator with the built-in registrations and the counter at 0.
    static void resetForTest();

private:
    FActionAppGenerator();
    void registerCreators();
};
