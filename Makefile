# Kribbelnest: set up, build, play and test. Every target installs what it misses first.

BUILD       ?= build
JOBS        ?= $(shell nproc)
FUZZ_SECONDS ?= 300

BUILD_PACKAGES := cmake make g++ pkg-config libgtk-3-dev libx11-dev
TEST_PACKAGES  := $(BUILD_PACKAGES) libgtest-dev libgmock-dev xvfb xauth xdotool imagemagick \
                  x11-utils xfonts-base python3 openbox weston dbus-daemon at-spi2-core python3-pyatspi \
                  python3-gi xfwm4 sway xwayland appstream orca speech-dispatcher procps \
                  speech-dispatcher-espeak-ng speech-dispatcher-audio-plugins espeak-ng-data pulseaudio \
                  pulseaudio-utils
# Building the package the Debian way (with its unit tests), judging it with Debian's tools, running
# its autopkgtests, building it twice to compare (reprotest), and checking its build log (blhc).
PACKAGE_PACKAGES := $(BUILD_PACKAGES) build-essential debhelper dpkg-dev fakeroot file lintian devscripts \
                    appstream desktop-file-utils man-db xvfb xauth xdotool imagemagick x11-utils \
                    libgtest-dev openbox autopkgtest reprotest diffoscope-minimal faketime \
                    disorderfs locales-all blhc strace dbus-daemon xfonts-base
BENCH_PACKAGES := $(BUILD_PACKAGES) libbenchmark-dev
MEMCHECK_PACKAGES := $(TEST_PACKAGES) valgrind
FUZZ_PACKAGES  := $(BUILD_PACKAGES) clang libclang-rt-14-dev
# Measuring the game under Xvfb beside GNOME's GTK 3 dice game Tali in the same server and run, in
# full screen under openbox, and natively on a nested weston.
MEASURE_PACKAGES := $(BUILD_PACKAGES) xvfb xauth xdotool x11-utils imagemagick xfonts-base libx11-dev \
                    libxext-dev libxtst-dev python3 openbox weston dbus-daemon at-spi2-core tali

# The game as a web page: emscripten for the game (which draws its own pictures), a native build for
# the icons and the native pictures the page's are checked against; headless Chromium for its
# tests, driven over the DevTools protocol from Python.
WEB_BUILD ?= build-web
WEB_HOST ?= build-web-host
WEB_PORT ?= 8530
WEB_PACKAGES := cmake make g++ emscripten nodejs python3
WEB_TEST_PACKAGES := $(WEB_PACKAGES) googletest chromium python3-websocket fonts-dejavu-core \
    firefox-esr xvfb xdotool python3-gi gir1.2-gtk-3.0 gir1.2-webkit2-4.1 libgl1-mesa-dri
WEB_GTEST := $(CURDIR)/build-web-gtest
# Debian's emscripten: its prebuilt system libraries, and Node's modules for the compiler.
WEB_ENV := NODE_PATH=/usr/share/nodejs
WEB_TESTS ?= OFF
# Debian's Python, which has the Debian packages the tests use.
WEB_PYTHON := /usr/bin/python3

.PHONY: play test bench fuzz test-asan test-tsan build package memcheck measure format format-check clean

play:
	@scripts/need-packages.sh $(BUILD_PACKAGES)
	@cmake -S . -B $(BUILD) -DKRIBBELNEST_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target kribbelnest
	cd $(BUILD) && ./kribbelnest

build:
	@scripts/need-packages.sh $(TEST_PACKAGES)
	cmake -S . -B $(BUILD) -DKRIBBELNEST_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The unit tests under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan:
	@scripts/need-packages.sh $(TEST_PACKAGES)
	cmake -S . -B build-asan -DKRIBBELNEST_SANITIZE=address,undefined -DCMAKE_BUILD_TYPE=Debug
	cmake --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS) -LE window

# The program and the window tests under ThreadSanitizer (but for the native Wayland test,
# tests/tsan.supp says why, and the screen-reader test, whose timing is that of a player's).
test-tsan:
	@scripts/need-packages.sh $(TEST_PACKAGES)
	cmake -S . -B build-tsan -DKRIBBELNEST_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug
	cmake --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS="suppressions=$(CURDIR)/tests/tsan.supp halt_on_error=1" G_SLICE=always-malloc \
	    ctest --output-on-failure -j $(JOBS) -L window -LE 'wayland|speech'

# Whole games on the headless backend under Valgrind's memcheck: no invalid access, no
# uninitialised value used, nothing definitely lost.
memcheck: build
	@scripts/need-packages.sh $(MEMCHECK_PACKAGES)
	valgrind -q --error-exitcode=1 --leak-check=full --show-leak-kinds=definite \
	    --errors-for-leak-kinds=definite --track-origins=yes $(BUILD)/tests/game/game_tests

# The Debian package build-package/kribbelnest_<version>_amd64.deb, built the Debian way
# (debian/, dpkg-buildpackage, which runs the unit tests unless DEB_BUILD_OPTIONS has nocheck)
# from the committed sources (HEAD) with the publisher's addresses written in (packaging/publisher.env
# or the environment: scripts/set-publisher.sh), kept as build-package/source.tar and exported to
# build-package/source, so that the build writes nothing into the source tree and packages
# nothing uncommitted. The build log goes to build-package/kribbelnest.build. Then
# scripts/check-package.sh judges the package: blhc, lintian, autopkgtest, reprotest, install,
# play, remove.
package:
	@scripts/need-packages.sh $(PACKAGE_PACKAGES)
	rm -rf build-package
	mkdir -p build-package/source
	git archive --format=tar -o build-package/source.tar HEAD
	tar -x -C build-package/source -f build-package/source.tar
	scripts/set-publisher.sh build-package/source
	tar -c -f build-package/source.tar -C build-package/source --sort=name --mtime=@$$(git log -1 --format=%ct) \
	    --owner=0 --group=0 --numeric-owner .
	cd build-package/source && { DEB_BUILD_OPTIONS="parallel=$(JOBS) $(DEB_BUILD_OPTIONS)" \
	    dpkg-buildpackage -b -us -uc 2>&1; echo $$? >../build.status; } | tee ../kribbelnest.build
	@exit $$(cat build-package/build.status)
	@ls build-package/*.deb
	scripts/check-package.sh

bench:
	@scripts/need-packages.sh $(BENCH_PACKAGES)
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DKRIBBELNEST_BENCH=ON -DKRIBBELNEST_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/bench_*; do echo "== $$b"; $$b; done

# The figures of the README, each beside GNOME's dice game Tali in the same display: start to the
# first window, wake-ups, processor use, memory and delays of the game, then the waiting game in
# a window, in full screen and natively on a nested weston. Every figure is taken; the status is
# not 0 when a goal is missed.
measure:
	@scripts/need-packages.sh $(MEASURE_PACKAGES)
	cmake -S . -B build-game -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRIBBELNEST_TESTS=OFF -DKRIBBELNEST_MEASURE=ON
	cmake --build build-game -j $(JOBS) --target kribbelnest game_probe
	@status=0; \
	measure/game.sh build-game 10 || status=1; \
	measure/window.sh build-game/kribbelnest 10 || status=1; \
	measure/window.sh build-game/kribbelnest 10 full || status=1; \
	measure/window.sh build-game/kribbelnest 10 wayland || status=1; \
	[ $$status = 0 ] || echo "make measure: every figure is taken, and a goal is MISSED (above)"; \
	exit $$status

fuzz:
	@scripts/need-packages.sh $(FUZZ_PACKAGES)
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DKRIBBELNEST_FUZZ=ON -DKRIBBELNEST_TESTS=OFF \
	    -DKRIBBELNEST_WINDOW=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build-fuzz -j $(JOBS)
	scripts/run-fuzzers.sh build-fuzz $(FUZZ_SECONDS)

# Windows: cross-built with mingw-w64 in $(WINDOWS_BUILD), GoogleTest built for it from Debian's
# sources, every test run under Wine in a throwaway prefix, without Wine's debug output, its
# input-device services (winebus, wineusb) and its .NET and HTML engines.
WINDOWS_BUILD ?= build-windows
WINDOWS_PACKAGES := cmake make g++-mingw-w64-x86-64-posix wine wine64 googletest nsis python3 \
                    xvfb xauth xdotool imagemagick x11-utils openbox procps
WINDOWS_GTEST := $(CURDIR)/build-win-gtest
WINDOWS_LOADER := /usr/lib/wine/wine64
WINDOWS_WINE := WINEPREFIX=$(CURDIR)/$(WINDOWS_BUILD)-wineprefix WINEDEBUG=-all \
                WINEDLLOVERRIDES="winebus.sys,wineusb.sys,mscoree,mshtml=d"

.PHONY: cross-windows test-windows package-windows

cross-windows:
	@scripts/need-packages.sh $(WINDOWS_PACKAGES)
	rm -rf $(WINDOWS_BUILD)-wineprefix $(WINDOWS_BUILD)/wineprefix-window
	test -f $(WINDOWS_GTEST)/prefix/lib/cmake/GTest/GTestConfig.cmake || { \
	    cmake -S /usr/src/googletest -B $(WINDOWS_GTEST)/build -DCMAKE_BUILD_TYPE=Release \
	        -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake \
	        -DCMAKE_INSTALL_PREFIX=$(WINDOWS_GTEST)/prefix >/dev/null && \
	    cmake --build $(WINDOWS_GTEST)/build -j $(JOBS) && cmake --install $(WINDOWS_GTEST)/build >/dev/null; }
	$(WINDOWS_WINE) cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake \
	    -DGTest_DIR=$(WINDOWS_GTEST)/prefix/lib/cmake/GTest
	$(WINDOWS_WINE) cmake --build $(WINDOWS_BUILD) -j $(JOBS)

# The unit tests under Wine, and the game's window tests and the installer's test under Wine on
# a private Xvfb, bare and under openbox. The unit tests' Wine session is started first and kept
# for the whole run: otherwise the test that starts it hands its output pipes to Wine's services,
# waits for them to end, and a test starting while that session shuts down loses its server.
# cross-windows removes the prefix, and a build with nothing to relink runs no Wine that would
# make it again: the server needs the folder to start in. A test that fails is run once more:
# Wine has been seen to end a unit test's program at its start, in 0.03 s with no word at all
# (once in some two thousand starts, beside another Wine and a game), which says nothing of the
# game; a fault of the game fails both times.
test-windows: package-windows
	mkdir -p $(WINDOWS_BUILD)-wineprefix
	$(WINDOWS_WINE) wineserver -p
	$(WINDOWS_WINE) $(WINDOWS_LOADER) cmd /c exit </dev/null >/dev/null 2>&1
	cd $(WINDOWS_BUILD) && $(WINDOWS_WINE) ctest --output-on-failure -j $(JOBS) --repeat until-pass:2; \
	    status=$$?; $(WINDOWS_WINE) wineserver -k 2>/dev/null; exit $$status

# $(WINDOWS_BUILD)/package/kribbelnest-<version>-windows-x64.zip and ...-setup.exe (NSIS).
package-windows: cross-windows
	$(WINDOWS_WINE) cmake --build $(WINDOWS_BUILD) --target windows_package
	@ls -l $(WINDOWS_BUILD)/package/*.zip $(WINDOWS_BUILD)/package/*.exe

.PHONY: web test-web play-web measure-web

# build-web/site: a folder that any static web server serves as it is.
web:
	@scripts/need-packages.sh $(WEB_PACKAGES) $(if $(filter ON,$(WEB_TESTS)),googletest)
	cmake -S . -B $(WEB_HOST) -DKRIBBELNEST_WINDOW=OFF -DKRIBBELNEST_TESTS=OFF >/dev/null
	cmake --build $(WEB_HOST) -j $(JOBS) --target embed_icon draw_pictures kribbelnest_pictures
	$(if $(filter ON,$(WEB_TESTS)),test -f $(WEB_GTEST)/prefix/lib/cmake/GTest/GTestConfig.cmake || { \
	    $(WEB_ENV) emcmake cmake -S /usr/src/googletest -B $(WEB_GTEST)/build -DCMAKE_BUILD_TYPE=Release \
	        -DCMAKE_INSTALL_PREFIX=$(WEB_GTEST)/prefix -Dgtest_disable_pthreads=ON >/dev/null && \
	    $(WEB_ENV) cmake --build $(WEB_GTEST)/build -j $(JOBS) && cmake --install $(WEB_GTEST)/build >/dev/null; })
	$(WEB_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=MinSizeRel -DKRIBBELNEST_TESTS=$(WEB_TESTS) \
	    -DKRIBBELNEST_HOST_BUILD=$(CURDIR)/$(WEB_HOST) -DGTest_DIR=$(WEB_GTEST)/prefix/lib/cmake/GTest >/dev/null
	$(WEB_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)
	scripts/web-site.sh $(WEB_BUILD) $(WEB_HOST)

# The settings reader, the picture loader and the drawn pictures as WebAssembly under Node, then
# the page in headless Chromium: boxes, board, rolls by click, tap and key, a whole game, scales,
# phone, offline, manifest and the words for screen readers; then presses around boxes, whole games
# by mouse and by touch, the end, the dice of the time of day, focus ring and icons; the size on
# phones and at every ratio, the notice while it loads and when it cannot start, the first box
# answered at once; the main cases again in Firefox ESR (headless, WebDriver BiDi) and WebKitGTK
# (on a private Xvfb).
test-web:
	@scripts/need-packages.sh $(WEB_TEST_PACKAGES)
	$(MAKE) web WEB_TESTS=ON
	cd $(WEB_BUILD) && ctest --output-on-failure -L web
	$(WEB_PYTHON) tests/web/test_page.py $(WEB_BUILD)/site
	$(WEB_PYTHON) tests/web/test_page_input.py $(WEB_BUILD)/site
	$(WEB_PYTHON) tests/web/test_page_fit.py $(WEB_BUILD)/site
	$(WEB_PYTHON) tests/web/test_engines.py $(WEB_BUILD)/site

# The page's figures of the README beside the native game (measure/web.py says how).
measure-web: web
	@scripts/need-packages.sh $(WEB_TEST_PACKAGES) $(MEASURE_PACKAGES)
	cmake -S . -B build-game -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKRIBBELNEST_TESTS=OFF -DKRIBBELNEST_MEASURE=ON
	cmake --build build-game -j $(JOBS) --target kribbelnest game_probe
	$(WEB_PYTHON) measure/web.py $(WEB_BUILD)/site build-game/kribbelnest 10

# Serves the page on this machine and prints its address.
play-web: web
	@echo "Kribbelnest: http://localhost:$(WEB_PORT)/  (Ctrl+C ends)"
	cd $(WEB_BUILD)/site && $(WEB_PYTHON) -m http.server --bind 127.0.0.1 $(WEB_PORT)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# Fails on any C++ file that clang-format would change.
format-check:
	@scripts/need-packages.sh clang-format
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-asan build-tsan build-bench build-fuzz
	rm -rf $(WEB_BUILD) $(WEB_HOST) $(WEB_GTEST)
	rm -rf $(WINDOWS_BUILD) $(WINDOWS_BUILD)-wineprefix build-win-gtest
