'use strict';
// The run's waits, while it gives the browser its turn (from inside emscripten's Asyncify).
// A zero wait goes through a message channel: unlike a timer it is not held to 4 ms, nor
// slowed in a background tab. Longer waits time out in a worker, whose timers a background
// tab does not throttle either; the page's own timer where a worker cannot start. Timers count
// whole milliseconds, dropping the fraction: a wait rounded down would wake before its time and
// the run would wait again for the rest, a second turn for one wait, so waits are rounded up;
// one shorter than a millisecond stays as short as a timer goes (fast rates wait that little).

window.chartrecTurns = () => {
    let wake = null; // ends the run's current wait early, when it waits for input
    const turn = new MessageChannel();
    const turnWaiters = [];
    turn.port1.onmessage = () => turnWaiters.shift()();
    const timerWaiters = new Map();
    let timerId = 0;
    let timer = null;
    try {
        const source = 'onmessage = (m) => setTimeout(() => postMessage(m.data.id), m.data.ms);';
        timer = new Worker(URL.createObjectURL(new Blob([source], { type: 'text/javascript' })));
        timer.onmessage = (m) => {
            const done = timerWaiters.get(m.data);
            timerWaiters.delete(m.data);
            if (done) done();
        };
    } catch (e) {
        timer = null;
    }

    function sleep(milliseconds, wakeOnInput) {
        return new Promise((resolve) => {
            if (!(milliseconds > 0)) {
                turnWaiters.push(resolve);
                turn.port2.postMessage(0);
                return;
            }
            const timeout = milliseconds < 1 ? milliseconds : Math.ceil(milliseconds);
            const id = ++timerId;
            let done = false;
            const finish = () => {
                if (done) return;
                done = true;
                if (wake === finish) wake = null;
                timerWaiters.delete(id);
                resolve();
            };
            if (wakeOnInput) wake = finish;
            if (timer) {
                timerWaiters.set(id, finish);
                timer.postMessage({ id, ms: timeout });
            } else {
                setTimeout(finish, timeout);
            }
        });
    }

    function wakeRun() {
        if (wake) wake();
    }

    return { sleep, wakeRun };
};
