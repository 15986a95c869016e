#pragma once

// The mouse over the page's canvas as the window reports it to the roll viewer: wheel notches,
// and drags in the frame's pixels. A browser reports a wheel's turn in pixels, lines or pages,
// and a touchpad's in many small steps; a drag in CSS pixels of the canvas as the page scales
// it. What does not make a whole notch or pixel yet is kept for the next event.
class PagePointer {
public:
    // WheelEvent.deltaY in WheelEvent.deltaMode (0 pixels, 1 lines, 2 pages): whole notches,
    // turned away from the user (deltaY negative) positive, as the window counts them.
    int wheelNotches(double deltaY, int deltaMode);
    // A move of `cssPixels` rightwards with the button held, over a canvas shown `shownWidth` CSS
    // pixels wide for a frame `frameWidth` pixels wide: whole frame pixels, rightwards.
    int dragPixels(double cssPixels, double shownWidth, int frameWidth);
    // A drag ended: its rest means nothing to the next.
    void endDrag() { dragRest = 0; }

private:
    double wheelRest = 0, dragRest = 0;
};
