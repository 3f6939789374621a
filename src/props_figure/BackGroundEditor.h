#pragma once
// The background command's sheet as the view opens it: the label's shape
// and size, the saved gradients' folder, the palette and the picture
// chooser come from the view and its services.

class CLbBackGround;
class CVeskView;

// Runs the background sheet on the working copy; true on OK (remove then
// says whether "背景無し" ended it).
bool EditBackgroundWithSheet(CVeskView &view, CLbBackGround &background, int shapeCode, bool &remove);
