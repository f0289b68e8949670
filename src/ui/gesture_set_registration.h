#pragma once

// Fills the user manager's gesture-set seam with the fifteen tool gestures (the selected-graphic
// controller as the selection gesture's listener) and gives the text tool the Qt text field. Run
// once at start-up, before the first "JoinWhiteBoard".
void registerGestureSet();
