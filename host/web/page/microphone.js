'use strict';
// The microphone while a run hears it: the browser's voice processing off, the sound mixed to mono
// in an AudioWorklet, and its latest level written where the run reads it (a float in the run's
// memory) at each conversion. `fault` keeps the reason when the browser gives no microphone;
// `chosenDevice` names the device chosen on the page (empty: the browser's choice).

window.chartrecMicrophone = ({ showNotice, fault, chosenDevice }) => {
    // The level of the last frame of each block of sound, mixed to mono; the run reads the
    // latest at each conversion, as the window's capture does.
    const tapSource = `
        class LevelTap extends AudioWorkletProcessor {
            process(inputs) {
                const channels = inputs[0];
                if (channels && channels.length && channels[0].length) {
                    const last = channels[0].length - 1;
                    let sum = 0;
                    for (const channel of channels) sum += channel[last];
                    this.port.postMessage(sum / channels.length);
                }
                return true;
            }
        }
        registerProcessor('level-tap', LevelTap);`;
    let microphone = null; // { stream, audio }

    function resumeOnGesture(audio) {
        const resume = () => {
            audio.resume().then(() => {
                if (audio.state === 'running') {
                    document.removeEventListener('pointerdown', resume, true);
                    document.removeEventListener('keydown', resume, true);
                    showNotice('');
                }
            });
        };
        document.addEventListener('pointerdown', resume, true);
        document.addEventListener('keydown', resume, true);
        showNotice('chartrec: click the page to let it hear the microphone');
    }

    async function openMicrophone(slot) {
        if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) {
            fault('the browser gives this page no microphone (it needs https)');
            return 0;
        }
        let stream;
        try {
            // The browser's voice processing changes the level: all of it off. The chosen device
            // is asked for, not insisted on: gone, the browser gives another.
            const device = chosenDevice();
            stream = await navigator.mediaDevices.getUserMedia({
                audio: {
                    echoCancellation: false, noiseSuppression: false, autoGainControl: false,
                    ...(device ? { deviceId: device } : {}),
                },
            });
        } catch (e) {
            fault(e.name === 'NotAllowedError' ? 'the microphone is not allowed'
                : e.name === 'NotFoundError' ? 'no microphone was found'
                    : `${e.name}: ${e.message}`);
            return 0;
        }
        try {
            const audio = new AudioContext();
            const module = URL.createObjectURL(new Blob([tapSource], { type: 'text/javascript' }));
            await audio.audioWorklet.addModule(module);
            const tap = new AudioWorkletNode(audio, 'level-tap');
            tap.port.onmessage = (m) => {
                if (microphone && microphone.slot) Module.HEAPF32[microphone.slot >> 2] = m.data;
            };
            audio.createMediaStreamSource(stream).connect(tap);
            tap.connect(audio.destination); // silent, but pulls the sound through the tap
            microphone = { stream, audio, slot };
            for (const track of stream.getAudioTracks()) {
                track.addEventListener('ended', () => {
                    if (!microphone || microphone.stream !== stream) return;
                    microphone.slot = 0;
                    Module.HEAPF32[slot >> 2] = 0;
                    showNotice('chartrec: the microphone is gone; the input is silent');
                });
            }
            if (audio.state !== 'running') resumeOnGesture(audio);
            return 1;
        } catch (e) {
            for (const track of stream.getTracks()) track.stop();
            fault(`the browser cannot take its sound (${e.message})`);
            return 0;
        }
    }

    function closeMicrophone() {
        if (!microphone) return;
        microphone.slot = 0;
        for (const track of microphone.stream.getTracks()) track.stop();
        microphone.audio.close();
        microphone = null;
    }

    return { openMicrophone, closeMicrophone };
};
