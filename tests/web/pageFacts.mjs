// What the page's tests know of the page: the colours the chart starts with and steps through,
// the screen's places, the roll viewer's colours and strips, and the page's lines.

// The standard palette's colours the chart starts with and steps through.
export const colour = { 0: '0,0,0', 1: '0,0,170', 2: '0,170,0', 3: '0,170,170', 15: '255,255,255' };
// A pixel of the paper (attribute 1) in the chart band where fresh paper has come in within half
// a second, and one of the screen's background (attribute 0, which the ink shares).
export const paperPoint = [500, 70];
export const backgroundPoint = [10, 10];
// The chart's columns the paper has carried the pen's bars to after a few seconds at 200 a
// second, and the band's rows that hold them.
export const chartBox = { left: 300, right: 530, top: 60, bottom: 124 };

// The roll viewer's colours, and its two strips of paper in its 640x480 frame.
export const viewer = { background: '48,48,56', paper: '244,242,232' };
export const viewerStrips = { left: 8, top: 56, width: 624, height: 356 };
// What the page says of its roll, and the parts it lists.
export const rollState = (page) => page.evaluate(() => ({
    line: document.getElementById('roll-line').textContent,
    parts: Array.from(document.getElementById('roll-part').options,
        (option) => ({ value: option.value, text: option.text })),
    pressed: document.getElementById('roll-viewer').getAttribute('aria-pressed'),
}));
export const rollPng = /^chartrec-roll-\d{8}-\d{6}-\d{3,}\.png$/;

export const running = (state) => /samples\/s/.test(state.title);
export const measuredRate = (state) => Number(/([0-9]+) samples\/s/.exec(state.title)?.[1]);
