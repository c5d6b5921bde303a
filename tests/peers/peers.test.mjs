// Clients of other makers against the simulated recorder.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { dirname, join, resolve } from 'node:path';
import { after, before, test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { start, stopAll } from '../browser/processes.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const program = join(process.env.LUMO_BIN ?? join(root, 'build/dev/bin'), 'lumo-recorder');
const require = createRequire(import.meta.url);

const CHANNELS = 6; // a channel of its own for every player
const STREAMS = 2;
const PICTURES = 50;
const user = 'admin';
const password = 'lumo';
let ports;

before(async () => {
    const args = ['--http-port', '0', '--rtsp-port', '0', '--channels', String(CHANNELS)];
    const { code } = await start(program, [...args, '--prepare']).ended;
    assert.equal(code, 0, 'the scenes were made');
    ports = JSON.parse(await start(program, args).line());
});
after(stopAll);

const streamUri = (channel, stream) => `rtsp://${user}:${password}@127.0.0.1:${ports.rtsp}/live/${channel}/${stream}`;

/** A client library's call with a callback, as a promise. */
const called = (f) => new Promise((done, fail) => f((error, value) => (error ? fail(error) : done(value))));

function connect(secret) {
    const { Cam } = require('onvif');
    return new Promise((done, fail) => {
        new Cam({ hostname: '127.0.0.1', port: ports.http, username: user, password: secret, timeout: 10000 }, function (error) {
            if (error) fail(error);
            else done(this);
        });
    });
}

/** Runs a player to its end; its exit code and all that it said. */
function play(command, args) {
    const run = spawnSync(command, args, { encoding: 'utf8', timeout: 60000 });
    return { code: run.status, said: `${run.stdout}${run.stderr}${run.error ?? ''}` };
}

test('onvif: logs in, lists the profiles and learns what the device is', async () => {
    const cam = await connect(password);
    assert.equal(cam.videoSources.length, CHANNELS);
    assert.equal(cam.profiles.length, CHANNELS * STREAMS);
    const told = await called((done) => cam.getDeviceInformation(done));
    assert.equal(told.serialNumber, ports.serial);
    const { uri } = await called((done) => cam.getStreamUri({ protocol: 'RTSP' }, done));
    assert.equal(new URL(uri).port, String(ports.rtsp));
});

test('onvif: a wrong password is refused', async () => {
    // This client connects all the same: what it asks while connecting needs no password, the rest it lets pass.
    const cam = await connect('wrong');
    await assert.rejects(called((done) => cam.getDeviceInformation(done)), /authorized/i);
});

test('node-onvif: logs in and finds a stream for every profile', async () => {
    const { OnvifDevice } = require('node-onvif');
    const device = new OnvifDevice({ xaddr: `http://127.0.0.1:${ports.http}/onvif/device_service`, user, pass: password });
    const told = await device.init();
    assert.equal(told.SerialNumber, ports.serial);
    const streams = device.getProfileList().map((profile) => profile.stream.rtsp || profile.stream.udp);
    assert.equal(streams.length, CHANNELS * STREAMS);
    assert.equal(new Set(streams).size, CHANNELS * STREAMS);
    for (const uri of streams) assert.equal(new URL(uri).port, String(ports.rtsp));
});

test('onvif-nvt: logs in and asks for a stream', async () => {
    const device = await require('onvif-nvt').connect('127.0.0.1', ports.http, user, password);
    const { data } = await device.media.getProfiles();
    const profiles = data.GetProfilesResponse.Profiles;
    assert.equal(profiles.length, CHANNELS * STREAMS);
    const answer = await device.media.getStreamUri('RTP-Unicast', 'RTSP', profiles[0].$.token);
    assert.equal(new URL(answer.data.GetStreamUriResponse.MediaUri.Uri).port, String(ports.rtsp));
});

const alarm = async (request) => {
    const reply = await fetch(`http://127.0.0.1:${ports.http}/api/alarm`, { method: 'POST', body: JSON.stringify(request) });
    assert.equal(reply.status, 200);
};
const nameOf = (message) => [message.message.message.data.simpleItem].flat()[0].$;
const sourceOf = (message) => [message.message.message.source.simpleItem].flat()[0].$.Value;

test('onvif: pulls the events that are raised', async () => {
    const cam = await connect(password);
    const properties = await called((done) => cam.getEventProperties(done));
    assert.ok(properties.topicSet.videoSource.motionAlarm);
    const seen = [];
    const wanted = [
        ['MotionAlarm', 'source_1', 'State', 'true'],
        ['DigitalInput', 'input_2', 'LogicalState', 'true'],
        ['StorageFailure', 'storage_0', 'Failed', 'true'],
        ['MotionAlarm', 'source_1', 'State', 'false'],
    ];
    const all = new Promise((done, fail) => {
        cam.on('eventsError', fail);
        cam.on('event', (message) => {
            const { Name, Value } = nameOf(message);
            // Told first is how all stands.
            if (message.message.message.$.PropertyOperation !== 'Changed') return;
            seen.push([message.topic._.split('/').at(-1), sourceOf(message), Name, String(Value)]);
            if (seen.length === wanted.length) done();
        });
    });
    const subscribed = async () => (await (await fetch(`http://127.0.0.1:${ports.http}/api/alarm`)).json()).sent > 0;
    for (let tries = 0; !(await subscribed()); ++tries) {
        assert.ok(tries < 200, 'it subscribes');
        await new Promise((done) => setTimeout(done, 50));
    }
    await alarm({ kind: 'motion', channel: 1, on: true });
    await alarm({ kind: 'input', channel: 2, on: true });
    await alarm({ kind: 'storage', channel: 0, on: true });
    await alarm({ kind: 'motion', channel: 1, on: false });
    await all;
    assert.deepEqual(seen, wanted);
    cam.removeAllListeners('event'); // it unsubscribes by itself then
    await alarm({ clear: true });
});

for (const [odd, codec] of ['H.264', 'H.265'].entries()) {
    test(`mpv plays ${codec}`, () => {
        const { code, said } = play('mpv', [
            '--no-config', '--vo=null', '--ao=null', '--rtsp-transport=tcp', `--frames=${PICTURES}`, '--term-status-msg=shown ${estimated-frame-number}', streamUri(odd, 0),
        ]);
        assert.equal(code, 0, said);
        const shown = [...said.matchAll(/shown (\d+)/g)].map((m) => Number(m[1]));
        assert.ok(Math.max(...shown) >= PICTURES / 2, said);
    });

    for (const [i, transport] of ['tcp', 'udp'].entries()) {
        test(`rtspsrc plays ${codec} over ${transport}`, async () => {
            const player = start('gst-launch-1.0', [
                '-v', 'rtspsrc', `location=${streamUri(2 * (i + 1) + odd, 1)}`, `protocols=${transport}`, '!', `rtph26${odd + 4}depay`, '!', 'decodebin', '!',
                'fakesink', 'sync=false', 'silent=false',
            ]);
            // Fails by itself when the player ends or falls silent.
            for (let shown = 0; shown < PICTURES; ) if (/last-message = chain/.test(await player.line(20000))) ++shown;
            await player.stop();
        });
    }
}
