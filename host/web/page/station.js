'use strict';
// A station published on an MQTT broker, heard through the broker's WebSocket listener by
// MQTT.js (mqtt.min.js, its browser bundle, MIT: mqtt.LICENSE.md beside it), for the run's
// input in host/web/PageStation.cpp: the payloads on the station's topic, kept in the order they
// arrive until the run takes them, and the connection's state. MQTT 3.1.1 with QoS 1 and a clean
// session, as varn's mqtt:// input subscribes; a lost connection is tried again every second and
// the topic subscribed again. The broker's user name and password are read from the page's
// fields when the connection opens, and kept nowhere else.

window.chartrecStation = (() => {
    const states = { connecting: 0, connected: 1, lost: 2, refused: 3 };
    let client = null;
    let payloads = [];
    let state = states.connecting;
    let fault = '';
    let waiter = null;

    function wake() {
        if (!waiter) return;
        const done = waiter;
        waiter = null;
        done();
    }

    function close() {
        if (client) client.end(true);
        client = null;
        payloads = [];
        wake();
    }

    function open(url, topic) {
        close();
        state = states.connecting;
        fault = '';
        const user = document.getElementById('broker-user').value;
        const password = document.getElementById('broker-password').value;
        const options = {
            protocolVersion: 4, clean: true, reconnectPeriod: 1000, connectTimeout: 10000,
            keepalive: 30, ...(user ? { username: user, password } : {}),
        };
        let opened;
        try {
            opened = window.mqtt.connect(url, options);
        } catch (e) {
            state = states.refused;
            fault = e.message || String(e);
            return;
        }
        client = opened;
        const ours = (handler) => (...args) => {
            if (client === opened) handler(...args);
            wake();
        };
        opened.on('connect', ours(() => {
            state = states.connected;
            fault = '';
            opened.subscribe(topic, { qos: 1 });
        }));
        opened.on('message', ours((from, payload) => {
            if (from === topic) payloads.push(new Uint8Array(payload));
        }));
        opened.on('close', ours(() => {
            if (state === states.connected) state = states.lost;
        }));
        opened.on('error', ours((error) => {
            fault = (error.message || 'the connection failed').replace(/^Connection refused: /, '');
            // A refusal in the broker's answer (a user it does not know, for one) is final.
            if (typeof error.code === 'number' && error.code > 0 && error.code < 128) {
                state = states.refused;
                opened.end(true);
            }
        }));
    }

    function wait(milliseconds) {
        return new Promise((resolve) => {
            if (payloads.length > 0) {
                resolve();
                return;
            }
            const timer = setTimeout(() => {
                if (waiter === finish) waiter = null;
                resolve();
            }, milliseconds);
            const finish = () => {
                clearTimeout(timer);
                resolve();
            };
            waiter = finish;
        });
    }

    return {
        open, close, wait,
        state: () => state,
        fault: () => fault,
        nextLength: () => (payloads.length > 0 ? payloads[0].length : -1),
        takeNext: () => payloads.shift(),
    };
})();
