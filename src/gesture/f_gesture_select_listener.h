#pragma once

#include <memory>

class FActionSelect;
class FGestureSelect;

// Told when a selection is made or cleared and when a transform hides or shows its toolbar.
class FGestureSelectListener {
public:
    virtual ~FGestureSelectListener() = default;
    virtual void onSelected(const std::shared_ptr<FActionSelect>& selection, FGestureSelect* gesture) = 0;
    // `selection` is null when a lasso caught nothing.
    virtual void onUnSelect(const std::shared_ptr<FActionSelect>& selection) = 0;
    virtual void onShow(const std::shared_ptr<FActionSelect>& selection) = 0;
    virtual void onHide(const std::shared_ptr<FActionSelect>& selection) = 0;
};
