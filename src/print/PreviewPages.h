#pragma once
// The page arithmetic of the print preview. Pages count from 1. With one
// side shown, page n is sheet n - 1 of that side; with both sides shown,
// the odd pages are fronts and the even pages backs, so pages 2s + 1 and
// 2s + 2 are the two sides of sheet s. Zoom states: 0 the whole page, 1 in
// between, 2 full size.

struct PreviewPages {
    bool front = true;
    bool back = false;
    int current = 1; // the page shown (first of the pages shown)
    int count = 1;   // pages in all: sheets, or twice that with both sides

    bool Both() const { return front && back; }
    // The side page n shows: 1 front, 0 back.
    int SideOfPage(int n) const { return Both() ? (n % 2 != 0 ? 1 : 0) : (front ? 1 : 0); }
    // The sheet (from 0) page n shows.
    int SheetOfPage(int n) const { return Both() ? (n - 1) / 2 : n - 1; }
    // The design view's page for the current page (its screen page): the
    // page number less one, whatever the sides.
    int ViewPage() const { return current - 1; }

    bool CanGoNext() const { return current < count; }
    bool CanGoPrevious() const { return current > 1; }
    // Clamps n to 1 .. count.
    void SetCurrent(int n);

    // The sides buttons: front and back as the user left them; neither
    // means the front. The current page keeps to the same sheet and side
    // where it can: from one side to both, page n becomes 2n - 1 (front)
    // or 2n (back); from both to one, (n + 1) / 2. sheets: sheets per side.
    void SetSides(bool newFront, bool newBack, int sheets);

    // The fit ratio n : d of a page of pageW x pageH pixels (at screen
    // resolution, full size) in an area of areaW x areaH pixels.
    static void FitRatio(int pageW, int pageH, int areaW, int areaH, int &n, int &d);
    // The ratio of a zoom state from the fit ratio.
    static void ZoomRatio(int state, int fitN, int fitD, int &n, int &d);
};
