'use strict';
// The module's keys on the page, for a finger where there is no keyboard: each button is a key as
// a keyboard's KeyboardEvent names it, and the field beside them types its characters as keys.
// Both go the one way keys typed at the canvas go (page.js: sendKey), so that the module cannot
// tell them from typed keys.

window.chartrecTouchKeys = ({ element, sendKey }) => {
    for (const button of element('keys').querySelectorAll('button[data-code]')) {
        button.addEventListener('click', () => {
            sendKey({ code: button.dataset.code, key: button.dataset.key });
        });
    }

    // The place a US keyboard types a character at, as a keyboard's event would name it.
    function codeOf(character) {
        if (/^[a-z]$/i.test(character)) return `Key${character.toUpperCase()}`;
        if (/^[0-9]$/.test(character)) return `Digit${character}`;
        return character === ' ' ? 'Space' : '';
    }

    // Characters as they come into the field (a phone's keyboard gives no usable keydown for
    // them), each sent as its key and the field emptied again.
    const field = element('typed-keys');
    field.addEventListener('input', () => {
        const typed = field.value;
        field.value = '';
        for (const character of typed) sendKey({ code: codeOf(character), key: character });
    });
    // The named keys, which put nothing in the field: Enter, Backspace, Esc, the arrows (Tab
    // stays the browser's, to leave the field).
    const named = new Set(['Enter', 'Backspace', 'Escape', 'ArrowUp', 'ArrowDown',
        'ArrowLeft', 'ArrowRight', 'Home', 'End', 'PageUp', 'PageDown', 'Delete']);
    field.addEventListener('keydown', (event) => {
        if (!named.has(event.key)) return;
        if (sendKey({ code: event.code || event.key, key: event.key, ctrl: event.ctrlKey }))
            event.preventDefault();
    });
};
