#pragma once

#include <QString>

struct RunState;
struct ViewWindow;
class AppPaths;
class LatheScreen;

// What the picture's mouse pointer should become after a toolbar operation.
enum class PointerChange { Unchanged, Default, PanIcon };

// Zoom by dragging a box, pan by dragging the view, the toolbar zoom buttons and the View menu
// items of the lathe screen. Mouse positions arrive in drawing units (Z across, X down or up);
// the widget turns pixels into drawing units through the screen's mapping.
class ViewInteraction {
public:
    struct Parts {
        ViewWindow& view;
        LatheScreen& screen;
        const RunState& run;
        const AppPaths& paths;
        const bool& fileLoading; // a program file is being read or drawn
    };
    explicit ViewInteraction(Parts parts) : p_(parts) {}

    static constexpr int kLeftButton = 1;

    void press(int button, float z, float x);
    void drag(int buttons, float z, float x);
    void release(int button, float z, float x);

    // Toolbar buttons 10 to 13; each gives the picture's new pointer.
    PointerChange zoomIn();
    PointerChange zoomOut();
    PointerChange selectZoom();
    PointerChange togglePan();
    bool zoomPressed() const { return zoomPressed_; }
    bool panPressed() const { return panPressed_; }
    QString panIconPath() const;

    // View menu; each returns the item's new check mark.
    bool toggleTrackTool();
    bool toggleThinLines();
    bool toggleArrows();
    bool arrowsEnabled() const;
    void redrawScreen();
    void restoreScreen();

    // The guard after leaving the full-screen edit mode: while it runs the picture ignores the
    // mouse, so the click that ended the edit mode does not start a zoom.
    void startEditZoomGuard() { editZoomGuard_ = true; }
    void editZoomTick() { editZoomGuard_ = false; }
    bool editZoomGuardActive() const { return editZoomGuard_; }

    // The zoom box the widget draws over the picture while dragging, in drawing units.
    bool rubberBandShown() const { return rubberBandShown_; }
    float rubberBandZ() const { return RubberBandZ; }
    float rubberBandX() const { return RubberBandX; }

private:
    PointerChange zoomAroundCentre(float factor);
    void applyView();

    Parts p_;
    bool zoomPressed_ = false;
    bool panPressed_ = false;
    bool editZoomGuard_ = false;
    bool rubberBandShown_ = false;
    float RubberBandZ = 0, RubberBandX = 0;
};
