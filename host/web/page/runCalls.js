'use strict';
// Calls into the run from the page, and the texts it returns.
// The page's handlers run while the run has given the browser its turn, asleep inside
// emscripten's Asyncify. emscripten's ccall would then hand back a promise that never settles
// instead of the result, and leave its strings on the C stack: the entry points are called
// directly, with their strings in the C heap.

window.chartrecRunCalls = () => {
    const encoder = new TextEncoder(), decoder = new TextDecoder();
    function callRun(name, ...args) {
        const strings = [];
        const values = args.map((arg) => {
            if (typeof arg !== 'string') return arg;
            const bytes = encoder.encode(arg);
            const at = Module._malloc(bytes.length + 1);
            Module.HEAPU8.set(bytes, at);
            Module.HEAPU8[at + bytes.length] = 0;
            strings.push(at);
            return at;
        });
        try {
            return Module[`_${name}`](...values);
        } finally {
            for (const at of strings) Module._free(at);
        }
    }
    // A text the run returned, in its own memory.
    function runText(at) {
        const heap = Module.HEAPU8;
        let end = at;
        while (heap[end]) ++end;
        return decoder.decode(heap.subarray(at, end));
    }

    return { callRun, runText };
};
