'use strict';
// The settings panel: the run's input (the microphone and which one, a test signal and its
// numbers, an audio file), range, rate, length and the other options the address takes. Start
// writes them into the page's address, as varn's options without their dashes, and starts the run
// that address asks for: the run reads the address as it reads any (host/web/PageOptions.cpp is
// the one reader), so a copied link starts the same run. Options the panel does not show stay in
// the address as they were. The microphone chosen is the browser's own name for it, kept for this
// tab only: it means nothing in another browser, and stays out of the address.

window.chartrecSettings = ({ element, openFile, restart, forgetFile }) => {
    const field = (name) => element(`setting-${name}`);
    const generators = ['sine', 'square', 'triangle', 'noise'];
    // The options the panel writes, in the order it writes them.
    const owned = ['input', 'range', 'rate', 'samples', 'duration', 'screen', 'adapter', 'keys',
        'marks'];

    // The address's options as [name, value] pairs, decoded as the run decodes them: "+" stays a
    // plus sign. Only to fill the panel in; what the run does is the run's reading.
    function addressOptions() {
        const pairs = [];
        for (const piece of location.search.replace(/^\?/, '').split('&')) {
            if (!piece) continue;
            const equals = piece.indexOf('=');
            const decode = (text) => {
                try {
                    return decodeURIComponent(text);
                } catch {
                    return text;
                }
            };
            pairs.push([decode(equals < 0 ? piece : piece.slice(0, equals)),
                equals < 0 ? null : decode(piece.slice(equals + 1)), piece]);
        }
        return pairs;
    }

    // A value as the address holds it: percent-encoded, but for the characters options are
    // written with, which need no encoding in a query (a plus sign stays a plus sign).
    const encoded = (value) => encodeURIComponent(value)
        .replace(/%(3A|2C|2B|2F|5B|5D|40)/g, (match) => decodeURIComponent(match));

    function fillIn() {
        const given = new Map(addressOptions().map(([name, value]) => [name, value ?? '']));
        const [kind, numbers = ''] = (given.get('input') || 'auto').split(/:(.*)/s);
        const [first = '', amplitude = '', offset = ''] = numbers.split(',');
        const known = Array.from(field('input').options, (option) => option.value);
        field('input').value = known.includes(kind) ? kind : 'auto';
        if (kind === 'dc') field('level').value = first;
        else if (kind === 'noise') {
            field('amplitude').value = first;
            field('offset').value = amplitude;
        } else if (generators.includes(kind)) {
            field('frequency').value = first;
            field('amplitude').value = amplitude;
            field('offset').value = offset;
        }
        for (const name of ['range', 'rate', 'screen', 'adapter', 'keys', 'marks'])
            field(name).value = given.get(name) ?? '';
        const ends = given.has('samples') ? 'samples' : given.has('duration') ? 'duration' : '';
        field('end').value = ends;
        field('end-value').value = ends ? given.get(ends) : '';
        showFields();
    }

    // The input's value from its fields: a generator's numbers, trailing empty ones left out.
    function inputValue(kind) {
        if (kind === 'dc') return `dc:${field('level').value.trim() || '0'}`;
        if (!generators.includes(kind)) return kind;
        const numbers = kind === 'noise' ? [] : [field('frequency').value.trim() || '1'];
        // An offset needs the amplitude before it: full scale, the generators' own.
        const offset = field('offset').value.trim();
        numbers.push(field('amplitude').value.trim() || (offset ? '1' : ''), offset);
        while (numbers.length && numbers[numbers.length - 1] === '') numbers.pop();
        return numbers.length ? `${kind}:${numbers.join(',')}` : kind;
    }

    // The address the panel's settings make: `?name=value&...`, the panel's own options last.
    function address() {
        const kind = field('input').value;
        const values = {
            input: kind === 'auto' || kind === 'file' ? '' : inputValue(kind),
            range: field('range').value,
            rate: field('rate').value.trim(),
            screen: field('screen').value,
            adapter: field('adapter').value,
            keys: field('keys').value.trim(),
            marks: field('marks').value.trim(),
        };
        if (field('end').value) values[field('end').value] = field('end-value').value.trim();
        const kept = addressOptions().filter(([name]) => !owned.includes(name))
            .map(([, , piece]) => piece);
        const written = owned.filter((name) => values[name])
            .map((name) => `${name}=${encoded(values[name])}`);
        const query = [...kept, ...written].join('&');
        return `${location.pathname}${query ? `?${query}` : ''}${location.hash}`;
    }

    // Each row shows where its input takes it.
    function showFields() {
        const kind = field('input').value;
        for (const row of element('settings').querySelectorAll('[data-inputs]'))
            row.hidden = !row.dataset.inputs.split(' ').includes(kind);
        field('end-value').disabled = !field('end').value;
        if (kind === 'auto' || kind === 'capture') listMicrophones();
    }

    // The microphones, where the browser names them (once it has allowed one).
    const storedDevice = 'chartrec-microphone';
    function chosenMicrophone() {
        try {
            return sessionStorage.getItem(storedDevice) || '';
        } catch {
            return '';
        }
    }
    async function listMicrophones() {
        const chooser = field('device');
        let devices = [];
        try {
            devices = (await navigator.mediaDevices.enumerateDevices())
                .filter((device) => device.kind === 'audioinput' && device.label);
        } catch {
            devices = [];
        }
        chooser.replaceChildren(new Option("the browser's choice", ''),
            ...devices.map((device) => new Option(device.label, device.deviceId)));
        chooser.value = devices.some((d) => d.deviceId === chosenMicrophone())
            ? chosenMicrophone() : '';
        element('setting-device-row').hidden = devices.length === 0;
    }
    field('device').addEventListener('change', () => {
        try {
            sessionStorage.setItem(storedDevice, field('device').value);
        } catch {
            // kept for this run only
        }
    });

    field('input').addEventListener('change', showFields);
    field('end').addEventListener('change', showFields);
    // Filled in from the address as the panel opens: on the click itself, not on the toggle
    // event, which comes a task later and would undo what is chosen at once after opening.
    element('settings').querySelector('summary').addEventListener('click', () => {
        if (!element('settings').open) fillIn();
    });
    element('settings-form').addEventListener('submit', (event) => {
        event.preventDefault();
        const file = field('input').value === 'file' ? field('file').files[0] : null;
        if (field('input').value === 'file' && !file) {
            field('file').focus();
            return;
        }
        history.replaceState(null, '', address());
        if (file) {
            openFile(file);
        } else {
            forgetFile();
            restart();
        }
    });

    fillIn();
    return { chosenMicrophone };
};
