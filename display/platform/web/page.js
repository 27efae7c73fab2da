// The page side of the browser backend (emscripten --pre-js): the canvas at a whole-number scale
// of device pixels, the input events, the boxes as modal dialogs, the words for screen readers,
// the pictures drawn into the game's folder and the settings from the address. It calls the game
// only from the page's own events; while the game waits for input or a box nothing here runs.
(function () {
    'use strict';
    var FOLDER = '/kribbelnest';
    // The longest settings text taken from the address.
    var SETTINGS_LIMIT = 4096;

    // KeyboardEvent.code to PC set-1 scancodes (extended keys count as their twins).
    var SCANCODES = {
        Escape: 1, Minus: 12, Equal: 13, Backspace: 14, Tab: 15, BracketLeft: 26, BracketRight: 27,
        Enter: 28, ControlLeft: 29, Semicolon: 39, Quote: 40, Backquote: 41, ShiftLeft: 42, Backslash: 43,
        Comma: 51, Period: 52, Slash: 53, ShiftRight: 54, NumpadMultiply: 55, AltLeft: 56, Space: 57,
        CapsLock: 58, NumLock: 69, ScrollLock: 70, Numpad7: 71, Numpad8: 72, Numpad9: 73, NumpadSubtract: 74,
        Numpad4: 75, Numpad5: 76, Numpad6: 77, NumpadAdd: 78, Numpad1: 79, Numpad2: 80, Numpad3: 81,
        Numpad0: 82, NumpadDecimal: 83, IntlBackslash: 86, F11: 87, F12: 88, NumpadEnter: 28,
        ControlRight: 29, NumpadDivide: 53, PrintScreen: 55, AltRight: 56, Home: 71, ArrowUp: 72, PageUp: 73,
        ArrowLeft: 75, ArrowRight: 77, End: 79, ArrowDown: 80, PageDown: 81, Insert: 82, Delete: 83,
        MetaLeft: 91, MetaRight: 92, ContextMenu: 93
    };
    ['1234567890', 'QWERTYUIOP', 'ASDFGHJKL', 'ZXCVBNM'].forEach(function (row, index) {
        var start = [2, 16, 30, 44][index];
        for (var i = 0; i < row.length; ++i)
            SCANCODES[(index ? 'Key' : 'Digit') + row[i]] = start + i;
    });
    for (var f = 1; f <= 10; ++f) SCANCODES['F' + f] = 58 + f;

    var page = {
        canvas: null, context: null, width: 0, height: 0, scale: 1, open: false, box: null, ended: false, ready: false,
        wake: null, pointerX: -1, pointerY: -1,
        // The keys (KeyboardEvent.code) whose press the game got and that are held still.
        keys: {}
    };
    var windows1252 = new TextDecoder('windows-1252');

    function element(id) { return document.getElementById(id); }

    // ---- loading: the notice until the first box, and the word when the game cannot start ----

    function loaded() { document.body.classList.add('started'); }

    function failed(text) {
        if (typeof kribbelnestFailed === 'function') kribbelnestFailed(text);
    }

    // How much of the WebAssembly has come, where the server says how much there is.
    function showProgress(part) {
        var progress = element('notice-progress');
        if (!progress) return;
        progress.hidden = false;
        progress.value = part;
    }

    function counted(response) {
        var total = Number(response.headers.get('Content-Length'));
        // A compressed transfer counts other bytes than the length says.
        if (!total || response.headers.get('Content-Encoding') || !response.body || typeof ReadableStream !== 'function')
            return response;
        var reader = response.body.getReader();
        var received = 0;
        showProgress(0);
        var body = new ReadableStream({
            pull: function (controller) {
                return reader.read().then(function (chunk) {
                    if (chunk.done) return controller.close();
                    received += chunk.value.length;
                    showProgress(Math.min(1, received / total));
                    controller.enqueue(chunk.value);
                });
            },
            cancel: function (reason) { return reader.cancel(reason); }
        });
        return new Response(body, { headers: { 'Content-Type': 'application/wasm' } });
    }

    Module.instantiateWasm = function (imports, receive) {
        var WASM = 'kribbelnest.wasm';
        fetch(WASM, { credentials: 'same-origin' }).then(function (response) {
            if (!response.ok) throw new Error(WASM + ': ' + response.status);
            response = counted(response);
            if (typeof WebAssembly.instantiateStreaming === 'function' &&
                response.headers.get('Content-Type') === 'application/wasm')
                return WebAssembly.instantiateStreaming(response, imports);
            return response.arrayBuffer().then(function (bytes) { return WebAssembly.instantiate(bytes, imports); });
        }).then(function (result) {
            receive(result.instance, result.module);
        }).catch(function (error) {
            console.warn('Kribbelnest: ' + error);
            failed('Kribbelnest konnte nicht geladen werden: kribbelnest.wasm fehlt oder wurde verweigert.');
        });
        return {};
    };

    Module.onAbort = function () {
        if (!document.body.classList.contains('started'))
            failed('Kribbelnest konnte nicht gestartet werden. Bitte laden Sie die Seite neu.');
    };

    // The pictures are drawn by the game's own code into its folder, once: while the first box is
    // read (after it has been painted), or when the board opens without a box before it. They are
    // drawn in slices of a few milliseconds, each a task of its own, so that a key or click on the
    // box is answered at once.
    var pictures = { done: null, started: false };
    var SLICE_MS = 4;

    // The manifest (and the icons the browser then fetches for it) is linked once the first box
    // is on the screen, so that nothing but the page, its script and its WebAssembly comes first.
    function linkManifest() {
        if (document.querySelector('link[rel="manifest"]')) return;
        var link = document.createElement('link');
        link.rel = 'manifest';
        link.href = 'manifest.webmanifest';
        document.head.appendChild(link);
    }

    // Runs next as a task of its own, after the events that came meanwhile.
    var nextSlice = null;
    function afterEvents(next) {
        if (typeof MessageChannel === 'undefined') {
            setTimeout(next, 0);
            return;
        }
        if (!nextSlice) {
            nextSlice = new MessageChannel();
            nextSlice.port1.onmessage = function () {
                var run = nextSlice.run;
                nextSlice.run = null;
                if (run) run();
            };
        }
        nextSlice.run = next;
        nextSlice.port2.postMessage(0);
    }

    // A promise of whether every picture was drawn.
    function drawPictures() {
        linkManifest();
        if (pictures.done) return pictures.done;
        pictures.done = new Promise(function (resolve) {
            var start = performance.now();
            function slice() {
                if (page.ended) return resolve(false);
                var until = performance.now() + SLICE_MS;
                var state;
                do state = Module._KbPicturesStep(); while (state === 1 && performance.now() < until);
                if (state === 1) return afterEvents(slice);
                performance.measure('kribbelnest-pictures', { start: start });
                resolve(state === 0);
            }
            slice();
        });
        return pictures.done;
    }

    function drawPicturesSoon() {
        loaded();
        if (pictures.started) return;
        pictures.started = true;
        requestAnimationFrame(function () {
            linkManifest();
            setTimeout(drawPictures, 0);
        });
    }

    function settingsFromAddress() {
        var text = new URLSearchParams(location.search).get('ini');
        if (text === null) return null;
        return new TextEncoder().encode(text.slice(0, SETTINGS_LIMIT));
    }

    Module.onRuntimeInitialized = function () { page.ready = true; };

    Module.preRun = (Module.preRun || []).concat(function () {
        FS.mkdir(FOLDER);
        FS.chdir(FOLDER);
        var settings = settingsFromAddress();
        if (settings) FS.writeFile(FOLDER + '/Kribbelnest.ini', settings);
    });

    // What the game waits for ("input", "box", or nothing while it plays), on the page's body.
    function waitingFor(what) {
        if (what) document.body.dataset.waiting = what;
        else delete document.body.dataset.waiting;
    }

    function wakeGame() {
        var wake = page.wake;
        page.wake = null;
        if (wake) {
            waitingFor('');
            wake();
        }
    }

    // ---- the board's size and place on whole device pixels ----

    // The device pixels of the fewest whole CSS pixels that are whole device pixels too.
    function wholeStep(ratio) {
        for (var css = 1; css <= 8; ++css) {
            var device = css * ratio;
            if (Math.abs(device - Math.round(device)) < 1e-6) return Math.round(device);
        }
        return 1;
    }

    // Where a whole-number scale would be too small to read, the board is shown at the size the
    // room allows through a second canvas: the board scaled up by the next whole number without
    // smoothing, then down to that size smoothly, so that every edge stays within one device pixel.
    var shown = { canvas: null, context: null, big: null, bigContext: null, factor: 0 };

    function placeCanvas(canvas, left, top, width, height, ratio) {
        var style = canvas.style;
        style.left = left / ratio + 'px';
        style.top = top / ratio + 'px';
        // The size in whole CSS pixels, brought to device pixels by a transform: a width of
        // 1060 / 1.5 CSS pixels would be rounded in layout and blend the last column.
        style.width = width + 'px';
        style.height = height + 'px';
        style.transformOrigin = '0 0';
        style.transform = ratio === 1 ? '' : 'scale(' + 1 / ratio + ')';
    }

    // Copies board rows first .. first + count - 1 into the shown canvas.
    function showRows(first, count) {
        var factor = shown.factor;
        if (!factor) return;
        var width = page.width, height = page.height;
        shown.bigContext.drawImage(page.canvas, 0, first, width, count, 0, first * factor, width * factor,
                                   count * factor);
        var rows = shown.canvas.height;
        // One device row more on either side: smoothing reaches half a row of the large picture.
        var top = Math.max(0, Math.floor(first * rows / height) - 1);
        var bottom = Math.min(rows, Math.ceil((first + count) * rows / height) + 1);
        var context = shown.context;
        context.save();
        context.beginPath();
        context.rect(0, top, shown.canvas.width, bottom - top);
        context.clip();
        context.drawImage(shown.big, 0, 0, width * factor, height * factor, 0, 0, shown.canvas.width, rows);
        context.restore();
    }

    function fit() {
        if (!page.open) return;
        var stage = element('stage');
        var ratio = window.devicePixelRatio || 1;
        var step = wholeStep(ratio);
        // The room below the bar, from a whole step of device pixels (the bar's height of 2.5rem
        // is a fraction of a device pixel at some ratios, 26.67 at 67 %).
        var bar = document.fullscreenElement ? 0 : element('bar').getBoundingClientRect().bottom;
        var roomTop = Math.ceil(bar * ratio / step - 1e-6) * step;
        var roomWidth = Math.floor(stage.clientWidth * ratio + 1e-6);
        var roomHeight = Math.max(0, Math.floor(stage.clientHeight * ratio + 1e-6) - roomTop);
        var scale = Module._KbFitBoard(roomWidth, roomHeight, page.width, page.height);
        page.scale = scale;
        var width = Module._KbShownWidth(roomWidth, roomHeight, ratio);
        var height = Module._KbShownHeight();
        var factor = width === page.width * scale ? 0 : Math.ceil(width / page.width);
        var left = Module._KbBoardOffset(roomWidth, width, 1, step);
        var top = roomTop + Module._KbBoardOffset(roomHeight, height, 1, step);
        placeCanvas(page.canvas, left, top, page.width * scale, page.height * scale, ratio);
        document.body.dataset.scale = factor ? (width / page.width).toFixed(3) : scale;
        shown.factor = factor;
        document.body.classList.toggle('smooth', factor > 0);
        if (!factor) return;
        if (!shown.canvas) {
            shown.canvas = element('shown');
            shown.big = document.createElement('canvas');
        }
        // The board's own canvas stays where the pointer meets it, at the shown size, unseen.
        var style = page.canvas.style;
        style.width = width / ratio + 'px';
        style.height = height / ratio + 'px';
        style.transform = '';
        shown.canvas.width = width;
        shown.canvas.height = height;
        placeCanvas(shown.canvas, left, top, width, height, ratio);
        shown.big.width = page.width * factor;
        shown.big.height = page.height * factor;
        shown.bigContext = shown.big.getContext('2d', { alpha: false });
        shown.bigContext.imageSmoothingEnabled = false;
        shown.context = shown.canvas.getContext('2d', { alpha: false });
        shown.context.imageSmoothingEnabled = true;
        shown.context.imageSmoothingQuality = 'low';
        showRows(0, page.height);
    }

    // A change of the device pixel ratio alone (a window moved to another monitor, the browser's
    // zoom) fires no resize: a query on the present ratio says when it no longer holds.
    function watchRatio() {
        if (!window.matchMedia) return;
        var query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
        function changed() {
            if (query.removeEventListener) query.removeEventListener('change', changed);
            else query.removeListener(changed);
            fit();
            watchRatio();
        }
        if (query.addEventListener) query.addEventListener('change', changed);
        else query.addListener(changed);
    }

    function devicePoint(event) {
        var rect = page.canvas.getBoundingClientRect();
        return {
            x: (event.clientX - rect.left) * page.width * page.scale / rect.width,
            y: (event.clientY - rect.top) * page.height * page.scale / rect.height
        };
    }

    var BUTTONS = [1, 4, 2, 8, 16];

    function onPointer(event) {
        page.pointerX = event.clientX;
        page.pointerY = event.clientY;
        if (!page.open || page.box || page.ended || event.target !== page.canvas) return;
        var point = devicePoint(event);
        var down = event.type === 'pointerdown' ? 1 : event.type === 'pointerup' ? -1 : 0;
        var button = down ? BUTTONS[event.button] || 0 : 0;
        if (down > 0) {
            page.canvas.focus({ preventScroll: true });
            if (page.canvas.setPointerCapture) page.canvas.setPointerCapture(event.pointerId);
        }
        Module._KbPointer(point.x, point.y, button, down);
        wakeGame();
        if (down) event.preventDefault();
    }

    function onPointerLeave() {
        if (!page.open || page.ended) return;
        Module._KbPointerLeft();
        wakeGame();
    }

    function onWheel(event) {
        if (!page.open || page.box || page.ended) return;
        event.preventDefault();
        var step = event.deltaY < 0 ? 1 : event.deltaY > 0 ? -1 : 0;
        if (step) {
            Module._KbWheel(step);
            wakeGame();
        }
    }

    function toggleFullScreen() {
        if (document.fullscreenElement) {
            if (document.exitFullscreen) document.exitFullscreen().catch(function () {});
        } else if (document.documentElement.requestFullscreen) {
            document.documentElement.requestFullscreen().catch(function () {});
        }
    }

    // The front-end core's key names (display/frontend.h, KeyName), in its order.
    var KEY_NAMES = { Letter: 1, Space: 2, KeypadSpace: 3, Return: 4, KeypadEnter: 5, Escape: 6, F11: 7 };

    function keyName(event) {
        if (event.code === 'NumpadEnter') return KEY_NAMES.KeypadEnter;
        if (event.key === 'Enter') return KEY_NAMES.Return;
        if (event.key === ' ') return KEY_NAMES.Space;
        if (event.key === 'Escape') return KEY_NAMES.Escape;
        if (event.key === 'F11') return KEY_NAMES.F11;
        if (/^[a-z]$/i.test(event.key)) return KEY_NAMES.Letter;
        return 0;
    }

    function onKey(event) {
        if (!page.ready) return;
        var down = event.type === 'keydown';
        var name = keyName(event);
        if (page.box) {
            // A key closes the box when it was pressed and let go in it.
            event.preventDefault();
            event.stopPropagation();
            if (down && !event.repeat && Module._KbClosesBox(name)) page.boxKey = event.code;
            else if (!down && page.boxKey === event.code) page.closeBox();
            return;
        }
        var scancode = SCANCODES[event.code] || 0;
        var letter = name === KEY_NAMES.Letter ? event.key.toLowerCase().charCodeAt(0) : 0;
        var modifiers = (event.altKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.metaKey ? 4 : 0);
        if (page.ended) return;
        // A key held since before a box (the box let go of it for the game) or pressed in one
        // does not act through its repeats: only a new press does.
        if (down && event.repeat && !page.keys[event.code]) {
            if (!modifiers && scancode && event.key !== 'F12') event.preventDefault();
            return;
        }
        if (down) page.keys[event.code] = true;
        else delete page.keys[event.code];
        if (Module._KbKey(scancode, down ? 1 : 0, event.repeat ? 1 : 0, name, letter, modifiers)) {
            event.preventDefault();
            toggleFullScreen();
            return;
        }
        wakeGame();
        // The page keeps the keys that play: Space would scroll, Tab would leave the board.
        if (!modifiers && scancode && event.key !== 'F12') event.preventDefault();
    }

    function onFocus(event) {
        if (!page.open || page.ended) return;
        // The backend lets go of every key with the focus, as with a box.
        if (event.type === 'blur') page.keys = {};
        Module._KbFocus(event.type === 'focus' ? 1 : 0);
        wakeGame();
    }

    function connect() {
        page.canvas = element('board');
        page.context = page.canvas.getContext('2d', { alpha: false });
        ['pointerdown', 'pointerup', 'pointermove', 'pointercancel'].forEach(function (type) {
            window.addEventListener(type, onPointer, true);
        });
        page.canvas.addEventListener('pointerleave', onPointerLeave);
        page.canvas.addEventListener('wheel', onWheel, { passive: false });
        page.canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });
        window.addEventListener('keydown', onKey, true);
        window.addEventListener('keyup', onKey, true);
        window.addEventListener('focus', onFocus);
        window.addEventListener('blur', onFocus);
        window.addEventListener('resize', fit);
        watchRatio();
        document.addEventListener('fullscreenchange', fit);
        var full = element('full');
        if (full) full.addEventListener('click', function () {
            toggleFullScreen();
            // The keys go on to the board, not to the button.
            if (page.open) page.canvas.focus({ preventScroll: true });
        });
        var again = element('again');
        if (again) again.addEventListener('click', function () { location.reload(); });
    }

    // ---- what the backend calls ----

    Module.kbOpenBoard = function (width, height, title) {
        loaded();
        return drawPictures().then(function (ok) {
            if (!ok) {
                console.warn('Kribbelnest: the pictures could not be drawn');
                return 0;
            }
            page.width = width;
            page.height = height;
            page.canvas.width = width;
            page.canvas.height = height;
            page.open = true;
            document.title = title;
            document.body.classList.add('playing');
            fit();
            page.canvas.focus({ preventScroll: true });
            return 1;
        });
    };

    Module.kbCloseBoard = function () { page.open = false; };

    Module.kbSetTitle = function (title) { document.title = title; };

    Module.kbSetIcon = function (rgba, width, height) {
        var canvas = document.createElement('canvas');
        canvas.width = width;
        canvas.height = height;
        canvas.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), width, height), 0, 0);
        var link = document.querySelector('link[rel="icon"]') || document.head.appendChild(document.createElement('link'));
        link.rel = 'icon';
        link.href = canvas.toDataURL('image/png');
    };

    Module.kbDrawRows = function (rgba, width, first, count) {
        var pixels = new Uint8ClampedArray(rgba.length);
        pixels.set(rgba);
        page.context.putImageData(new ImageData(pixels, width, count), 0, first);
        showRows(first, count);
    };

    Module.kbWaitForInput = function () {
        waitingFor('input');
        return new Promise(function (resolve) { page.wake = resolve; });
    };

    function decode(bytes) { return windows1252.decode(bytes).replace(/\r\n/g, '\n'); }

    // The box's OK button must not lie under the pointer: the second click of a double click
    // would close it unread. The box moves to the other half of the screen then.
    function keepAwayFromPointer(dialog, button) {
        dialog.style.margin = '';
        // Without a pointer seen on the page (keys alone) nothing can lie under OK, and
        // the box's layout is left to the next frame rather than forced here.
        if (page.pointerX < 0) return;
        var rect = button.getBoundingClientRect();
        var near = 12;
        if (page.pointerX < rect.left - near || page.pointerX > rect.right + near ||
            page.pointerY < rect.top - near || page.pointerY > rect.bottom + near) return;
        var upper = page.pointerY > window.innerHeight / 2;
        dialog.style.margin = upper ? '1rem auto auto auto' : 'auto auto 1rem auto';
    }

    Module.kbShowBox = function (caption, textBytes) {
        var dialog = element('box');
        var button = element('box-ok');
        element('box-caption').textContent = caption;
        element('box-text').textContent = decode(textBytes);
        return new Promise(function (resolve) {
            // Only a press that began on OK after the box appeared closes it.
            var pressed = false;
            function onDown(event) { pressed = event.target === button; }
            function onClick(event) {
                event.preventDefault();
                if (pressed) finish();
                pressed = false;
            }
            // The box closes only by OK, Enter, Space and Escape (a dialog's own close event would
            // come late, when the next box may be open already).
            function onCancel(event) { event.preventDefault(); }
            function finish() {
                if (page.box !== dialog) return;
                dialog.removeEventListener('pointerdown', onDown);
                button.removeEventListener('click', onClick);
                dialog.removeEventListener('cancel', onCancel);
                page.box = null;
                page.closeBox = null;
                if (dialog.open) dialog.close();
                waitingFor('');
                if (page.open) page.canvas.focus({ preventScroll: true });
                resolve();
            }
            dialog.addEventListener('pointerdown', onDown);
            button.addEventListener('click', onClick);
            dialog.addEventListener('cancel', onCancel);
            page.box = dialog;
            page.boxKey = null;
            // The backend has let go of every key for the game as the box came.
            page.keys = {};
            page.closeBox = finish;
            waitingFor('box');
            dialog.showModal();
            performance.mark('kribbelnest-box');
            keepAwayFromPointer(dialog, button);
            // showModal has focused OK, the box's first control, already.
            if (document.activeElement !== button) button.focus();
            drawPicturesSoon();
        });
    };

    Module.kbDescribe = function (bytes, news) {
        var text = decode(bytes);
        if (!news) {
            page.canvas.setAttribute('aria-label', text);
            return;
        }
        // A new paragraph each time: the live region speaks it even when the words repeat.
        var paragraph = document.createElement('p');
        paragraph.textContent = text;
        element('news').replaceChildren(paragraph);
    };

    var audio = null;
    Module.kbBeep = function (hertz, milliseconds) {
        try {
            audio = audio || new AudioContext();
            var tone = audio.createOscillator();
            tone.frequency.value = hertz;
            tone.connect(audio.destination);
            tone.start();
            tone.stop(audio.currentTime + milliseconds / 1000);
        } catch (error) {
            // No sound on this page: the pause stays.
        }
    };

    // How the game ended (PageOutcome in page_end.h, in its order).
    var OUTCOMES = ['Das Spiel ist beendet.', 'Sie haben gewonnen!', 'Der Computer hat gewonnen.',
        'Sie haben zu oft gesichert und verloren.'];

    Module.kbEnded = function (status, outcome, humanTotal, computerTotal) {
        page.ended = true;
        page.wake = null;
        waitingFor('');
        document.body.dataset.ended = status;
        var text = (OUTCOMES[outcome] || OUTCOMES[0]) + ' Endstand: Sie ' + humanTotal + ', Computer ' +
            computerTotal + '.';
        // The board keeps the final score; its name says it too.
        page.canvas.setAttribute('aria-label', text);
        var ended = element('ended');
        if (ended) {
            var words = ended.querySelector('p');
            if (words) words.textContent = text;
            ended.hidden = false;
            var again = element('again');
            if (again) again.focus();
        }
    };

    // The game's stack stays suspended for good; exit runs in a task of its own, and what it throws
    // to unwind (emscripten's ExitStatus) ends there instead of reaching the browser.
    Module.kbEndProgram = function (status) {
        setTimeout(function () {
            try {
                Module._KbEndProgram(status);
            } catch (error) {
                if (!error || error.name !== 'ExitStatus') throw error;
            }
        }, 0);
        return new Promise(function () {});
    };

    if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', connect);
    else connect();
})();
