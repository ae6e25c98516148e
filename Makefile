# make build | run | test | install | uninstall | package | bench | soak | pictures | format | lint | clean
# make web | serve | web-package | web-unit | web-page | web-picture: the page built with
#   emscripten, served on 127.0.0.1, packed into a ZIP to share, its unit tests under node, its
#   tests in Chromium, Firefox and WebKit, and its picture in headless Chromium
# make windows | windows-package | windows-test: swarm.exe cross-built, its installer, its tests
# make arm64 | arm64-package | arm64-test: swarm cross-built for 64-bit ARM Linux, its .deb, its
#   unit tests under qemu
# Each target first installs the Debian packages it needs that are missing.
# make install PREFIX=/usr/local DESTDIR=: where to install, and a staging root.

MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
BENCH_BUILD := build-bench
WEB_BUILD := build-web
WEB_TEST_BUILD := build-web-test
WEB_PAGE_BUILD := build-web-page
WEB_BENCH_BUILD := build-web-bench
SERVE_PORT ?= 8000
# Debian's emcc runs the first python3 on PATH and needs Debian's node modules
# (as the web presets set them for configuring).
EMENV := EMSDK_PYTHON=/usr/bin/python3 NODE_PATH=/usr/share/nodejs
PREFIX ?= /usr/local
# Each build tree is configured from its preset in CMakePresets.json (its
# build type, options and toolchain file), in the tree this Makefile names:
# $(call configure,PRESET,TREE) and what the target adds on top.
configure = cmake --preset $(1) -B $(2)
# cpack in build tree $(1), its report kept in $(1)/cpack.log and shown only
# when it fails.
cpack_quietly = cd $(1) && cpack >cpack.log 2>&1 || { cat cpack.log >&2; exit 1; }

# GLFW 3.4, built from Debian's sources where the system's is older, for
# every native build tree (their presets name it).
GLFW_BUILD := build-glfw

# deps-TARGET installs the missing packages that TARGET needs.
DEPS := $(addprefix deps-,build test bench package pictures web web-page windows arm64 lint)

.PHONY: glfw build run test install uninstall package bench soak pictures format lint clean $(DEPS) \
	web serve web-package web-unit web-page web-page-modules web-picture \
	windows windows-package windows-test \
	arm64 arm64-package arm64-test

$(DEPS): deps-%:
	@scripts/install-deps.sh $*

glfw: deps-build
	@scripts/glfw-deps.sh $(GLFW_BUILD)

build: glfw
	@$(call configure,plain,$(BUILD)) -DSWARM_TESTS=OFF >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target swarm

run: build
	@./$(BUILD)/swarm

# bin/swarm, the desktop entry and the icons under $(PREFIX), staged under
# $(DESTDIR) when given; uninstall removes what the last install listed in
# $(BUILD)/install_manifest.txt and the directories it created, once empty
# (under the same DESTDIR).
install: build
	@scripts/install.sh install $(BUILD) "$(PREFIX)"

uninstall:
	@scripts/install.sh uninstall $(BUILD)/install_manifest.txt

# A Debian package of the same files, in $(BUILD).
package: deps-package build
	@cd $(BUILD) && cpack

# The plain build and the sanitizer build, each with every test. The tests
# start and stop their own Xvfb servers.
# The plain build's tests also run swarm.exe and its installer under Wine,
# and build-arm64/swarm under qemu with its .deb. The shell scripts and the
# JavaScript are checked first.
test: deps-test lint glfw windows-package arm64-package
	@$(call configure,plain,$(BUILD)) -DSWARM_WINDOWS_EXE=$(CURDIR)/$(WINDOWS_BUILD)/swarm.exe \
	  -DSWARM_ARM64_BUILD=$(CURDIR)/$(ARM64_BUILD) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(call configure,sanitizers,$(ASAN_BUILD)) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) web web-unit web-package web-page
	@$(MAKE) windows-test
	@$(MAKE) arm64-test

# The frame benchmark is also cross-built and timed under Wine and, for
# arm64, under qemu.
bench: deps-bench glfw windows arm64
	@$(call configure,bench,$(BENCH_BUILD)) >/dev/null
	@cmake --build $(BENCH_BUILD) -j $(JOBS)
	@$(call configure,windows-bench,$(WINDOWS_BENCH_BUILD)) $(windows_deps) >/dev/null
	@cmake --build $(WINDOWS_BENCH_BUILD) -j $(JOBS) --target swarm_frame_bench
	@$(call configure,arm64-bench,$(ARM64_BENCH_BUILD)) $(arm64_sysroot) >/dev/null
	@cmake --build $(ARM64_BENCH_BUILD) -j $(JOBS) --target swarm_frame_bench
	@$(MAKE) web-page-modules
	@$(call configure,web-bench,$(WEB_BENCH_BUILD)) >/dev/null
	@$(EMENV) cmake --build $(WEB_BENCH_BUILD) -j $(JOBS) --target swarm_update_draw swarm
	@SWARM_WINE_FRAME_BENCH=$(CURDIR)/$(WINDOWS_BENCH_BUILD)/bench/swarm_frame_bench.exe \
	  SWARM_WINE_EXE=$(CURDIR)/$(WINDOWS_BUILD)/swarm.exe \
	  SWARM_ARM64_FRAME_BENCH=$(CURDIR)/$(ARM64_BENCH_BUILD)/bench/swarm_frame_bench \
	  SWARM_ARM64_SYSROOT=$(CURDIR)/$(ARM64_BUILD)/sysroot \
	  WEB_BENCH=$(WEB_BENCH_BUILD) WEB_PAGE=$(abspath $(WEB_BUILD)) \
	  WEB_PAGE_TWO_FILES=$(abspath $(WEB_BENCH_BUILD)) \
	  PAGE_MODULES=$(abspath $(WEB_PAGE_BUILD))/node_modules scripts/bench.sh $(BENCH_BUILD)

# The soak test (tests/soak) for 60 s, in the plain build with its tests.
soak: deps-test
	@$(call configure,plain,$(BUILD)) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target soak_tests
	@SWARM_SOAK_SECONDS=60 ./$(BUILD)/tests/soak/soak_tests

# The README's moving picture and still frame, and the icon, from the real
# program on a private Xvfb.
pictures: deps-pictures build
	@scripts/pictures.sh $(BUILD)/swarm
	@$(MAKE) web-picture

# The README's picture of the page, in headless Chromium.
web-picture: web-page-modules
	@scripts/web-picture.sh $(WEB_BUILD) $(WEB_PAGE_BUILD)/node_modules

# Windows: build-windows/swarm.exe cross-built with mingw-w64 against GLFW,
# GLEW and GoogleTest built from Debian's sources into build-windows/deps
# (once); the NSIS installer and the ZIP; its tests under Wine on a private
# Xvfb (Wine makes even a hidden window through X).
WINDOWS_BUILD := build-windows
WINDOWS_BENCH_BUILD := build-bench-windows
# The libraries the Windows trees link, where this Makefile builds them.
windows_deps = -DCMAKE_FIND_ROOT_PATH=$(CURDIR)/$(WINDOWS_BUILD)/deps
windows: deps-windows
	@scripts/windows-deps.sh $(WINDOWS_BUILD)
	@$(call configure,windows,$(WINDOWS_BUILD)) $(windows_deps) >/dev/null
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target swarm
# cpack builds what it packs one job at a time; built first, it finds it done.
windows-package: windows
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	@$(call cpack_quietly,$(WINDOWS_BUILD))
windows-test: windows
	@cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	@scripts/with-xvfb.sh scripts/with-wine.sh $(WINDOWS_BUILD) \
	  sh -c 'cd $(WINDOWS_BUILD) && ctest --output-on-failure -j $(JOBS)'

# 64-bit ARM Linux (a Raspberry Pi's OS): build-arm64/swarm cross-built
# against Debian's arm64 packages, unpacked into build-arm64/sysroot (once,
# never installed); its .deb; its unit tests under qemu-aarch64, which also
# runs the program itself in the plain build's tests.
ARM64_BUILD := build-arm64
ARM64_BENCH_BUILD := build-bench-arm64
# The sysroot the arm64 trees link against, where this Makefile unpacks it.
arm64_sysroot = -DSWARM_ARM64_SYSROOT=$(CURDIR)/$(ARM64_BUILD)/sysroot
arm64: deps-arm64
	@scripts/arm64-sysroot.sh $(ARM64_BUILD)
	@scripts/glfw-deps.sh $(ARM64_BUILD)/glfw cmake/aarch64-linux-gnu.cmake $(ARM64_BUILD)/sysroot
	@$(call configure,arm64,$(ARM64_BUILD)) $(arm64_sysroot) >/dev/null
	@cmake --build $(ARM64_BUILD) -j $(JOBS) --target swarm
arm64-package: arm64
	@cmake --build $(ARM64_BUILD) -j $(JOBS)
	@$(call cpack_quietly,$(ARM64_BUILD))
arm64-test: arm64
	@cmake --build $(ARM64_BUILD) -j $(JOBS)
	@cd $(ARM64_BUILD) && ctest --output-on-failure -j $(JOBS)

format:
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

# shellcheck over the shell scripts, ESLint over the page's JavaScript, its
# tests' and its benchmarks' (scripts/lint.sh).
lint: deps-lint
	@scripts/lint.sh

# The page: $(WEB_BUILD)/index.html with swarm.js (the WebAssembly inside
# it), built with Debian's emscripten; serve shows it on 127.0.0.1.
web: deps-web
	@$(call configure,web,$(WEB_BUILD)) >/dev/null
	@$(EMENV) cmake --build $(WEB_BUILD) -j $(JOBS) --target swarm

serve: web
	@echo "Open http://127.0.0.1:$(SERVE_PORT)/ (Ctrl+C stops the server)"
	@cd $(WEB_BUILD) && python3 -m http.server $(SERVE_PORT) --bind 127.0.0.1 >/dev/null

# $(WEB_BUILD)/swarm-web-VERSION.zip (the project's version): index.html, swarm.js and
# the licence.
web-package: web
	@$(EMENV) cmake --build $(WEB_BUILD) --target web_package

# The framework's unit tests compiled with emcc, run under node by ctest.
web-unit: deps-web
	@$(call configure,web-unit,$(WEB_TEST_BUILD)) >/dev/null
	@$(EMENV) cmake --build $(WEB_TEST_BUILD) -j $(JOBS)
	@cd $(WEB_TEST_BUILD) && $(EMENV) ctest --output-on-failure -j $(JOBS)

# The page of make web in headless Chromium and Firefox, driven by puppeteer-core,
# and in WebKitGTK's MiniBrowser through WebKitWebDriver.
web-page: web-page-modules
	@cd $(WEB_PAGE_BUILD) && ctest --output-on-failure -j $(JOBS)

# The page's tests also run the page with its allocations counted, built
# in the unit tests' tree.
web-page-modules: deps-web-page web-package
	@$(call configure,web-unit,$(WEB_TEST_BUILD)) >/dev/null
	@$(EMENV) cmake --build $(WEB_TEST_BUILD) -j $(JOBS) --target swarm_counting_page
	@# A page tree configured from tests/web itself, before the preset: its
	@# cache goes (node_modules stays) and the preset configures it anew.
	@grep -qs '^CMAKE_HOME_DIRECTORY:INTERNAL=.*/tests/web$$' $(WEB_PAGE_BUILD)/CMakeCache.txt && \
	  rm -rf $(WEB_PAGE_BUILD)/CMakeCache.txt $(WEB_PAGE_BUILD)/CMakeFiles || true
	@$(call configure,page,$(WEB_PAGE_BUILD)) -DSWARM_PAGE_DIR=$(abspath $(WEB_BUILD)) \
	  -DSWARM_COUNTING_PAGE_DIR=$(abspath $(WEB_TEST_BUILD))/counting-page >/dev/null
	@cmake --build $(WEB_PAGE_BUILD)

clean:
	@rm -rf $(GLFW_BUILD) $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(WEB_BUILD) $(WEB_TEST_BUILD) $(WEB_PAGE_BUILD) \
	  $(WEB_BENCH_BUILD) $(WINDOWS_BUILD) $(WINDOWS_BENCH_BUILD) $(ARM64_BUILD) $(ARM64_BENCH_BUILD)
