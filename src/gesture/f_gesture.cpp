#include "gesture/f_gesture.h"

#include "model/f_userinfo.h"
#include "page/f_page.h"

FGesture::FGesture() = default;

FGesture::~FGesture() = default;
