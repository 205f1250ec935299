# The two commands a newcomer needs: `make play` and `make test`. The real build is CMake.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local
# Where `make install` puts the programs and the game's data under PREFIX; a games layout
# is BINDIR=games DATADIR=share/games. The desktop entry, icons, metainfo and manual
# pages go under share/ whatever DATADIR is.
BINDIR ?= bin
DATADIR ?= share
FUZZ_SECONDS ?= 600

.PHONY: play build web play-web test fuzz fuzz-corpus bench soak title-picture readme-pictures install \
	release-art deb dist dist-web release-check clean

# Debian's emcc finds its JavaScript optimiser's acorn only through NODE_PATH, and must not
# take another python from PATH.
EMSCRIPTEN_ENV = EMSDK_PYTHON=/usr/bin/python3 NODE_PATH=/usr/share/nodejs
WEB_PORT ?= 8000
# The browser build into DIR: index.html, quillenmarsh.js, .wasm and Bricks.efx.
define build_web
	$(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=Release $(2) >/dev/null
	$(EMSCRIPTEN_ENV) cmake --build $(1) -j $(JOBS)
endef

# The same data folder as the desktop entry's, so that the record outlives `make clean`.
play: build
	build/quillenmarsh --user-dir

build:
	scripts/install-deps.sh play
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build build -j $(JOBS)

web:
	scripts/install-deps.sh web
	$(call build_web,build-web)

play-web: web
	@echo "Quillenmarsh in a browser: http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops the server)"
	cd build-web && python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

# The page test plays the browser build in build-test/web against the runner. Both builds
# take every warning for an error, so that none come back.
test:
	scripts/install-deps.sh test
	$(call build_web,build-test/web,-DQM_WERROR=ON)
	CC=clang CXX=clang++ cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug \
	  -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only \
	  -DQM_SANITIZE=ON -DQM_TESTS=ON -DQM_FUZZ=ON -DQM_WITH_SDL=ON -DQM_WEB_TESTS=ON -DQM_WERROR=ON
	cmake --build build-test -j $(JOBS)
	cd build-test && ctest --output-on-failure -j $(JOBS)

fuzz:
	scripts/install-deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQM_SANITIZE=ON -DQM_FUZZ=ON -DQM_WITH_SDL=OFF
	cmake --build build-fuzz -j $(JOBS) --target picture_fuzzer replay_fuzzer link_fuzzer
	mkdir -p build-fuzz/corpus build-fuzz/replay-corpus build-fuzz/link-corpus
	build-fuzz/picture_fuzzer -fork=$(JOBS) -max_total_time=$(FUZZ_SECONDS) -max_len=70000 \
	  build-fuzz/corpus fuzz/corpus/picture_fuzzer
	build-fuzz/replay_fuzzer -fork=$(JOBS) -max_total_time=$(FUZZ_SECONDS) -max_len=4096 \
	  build-fuzz/replay-corpus fuzz/corpus/replay_fuzzer
	build-fuzz/link_fuzzer -fork=$(JOBS) -max_total_time=$(FUZZ_SECONDS) -max_len=8192 \
	  build-fuzz/link-corpus fuzz/corpus/link_fuzzer

# Folds what `make fuzz` found into the committed corpus: only the inputs that add
# coverage beyond it are copied in.
fuzz-corpus:
	build-fuzz/picture_fuzzer -merge=1 -max_len=70000 fuzz/corpus/picture_fuzzer build-fuzz/corpus
	build-fuzz/replay_fuzzer -merge=1 -max_len=4096 fuzz/corpus/replay_fuzzer \
	  build-fuzz/replay-corpus
	build-fuzz/link_fuzzer -merge=1 -max_len=8192 fuzz/corpus/link_fuzzer build-fuzz/link-corpus

bench:
	scripts/install-deps.sh bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQM_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	build-bench/qm_bench
	build-bench/qm_decoder_compare
	bench/cpu_footprint.sh build-bench/quillenmarsh
	bench/frame_pacing.sh build-bench/quillenmarsh-paced
	bench/minimise_pause.sh build-bench/quillenmarsh
	bench/gif_cost.sh build-bench/quillenmarsh-headless
	bench/replay_check_rate.py build-bench/quillenmarsh-headless build-bench/qm_noop_floor
	build-bench/qm_replay_memory build-bench/quillenmarsh-headless
	$(call build_web,build-bench/web)
	node bench/web/page_bench.mjs --web build-bench/web

# Ten hours of one held game and a thousand games in a row; not part of `make test`.
soak:
	scripts/install-deps.sh bench
	cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQM_BENCH=ON
	cmake --build build-bench -j $(JOBS) --target qm_soak
	build-bench/qm_soak

title-picture:
	scripts/install-deps.sh play
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
	cmake --build build -j $(JOBS) --target make_title_picture
	build/make_title_picture assets/Bricks.efx

# The icons from dist/icons/quillenmarsh.svg and the screenshot of a game, by the runner.
release-art: build
	scripts/make-release-art.sh build/quillenmarsh-headless

# The README's moving picture of a game on level 5, made by the runner.
readme-pictures: build
	scripts/make-readme-pictures.sh build/quillenmarsh-headless

# Builds and installs, and nothing else: the build's packages must be there already
# (`make build` installs them), since an install is often run by another user than the
# build's, or into a DESTDIR for a package.
install:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=$(PREFIX) \
	  -DCMAKE_INSTALL_BINDIR=$(BINDIR) -DCMAKE_INSTALL_DATADIR=$(DATADIR)
	cmake --build build -j $(JOBS)
	DESTDIR=$(DESTDIR) cmake --install build

# The Debian package, built by dpkg-buildpackage from the source tarball in a clean tree:
# build-deb/quillenmarsh_VERSION_ARCH.deb.
deb:
	scripts/install-deps.sh release
	JOBS=$(JOBS) scripts/build-deb.sh build-deb

# What a release must be before it is handed on (scripts/release-check.sh says what).
release-check:
	scripts/install-deps.sh release
	JOBS=$(JOBS) scripts/release-check.sh

# The page as a static site in one zip: build-dist-web/quillenmarsh-web-VERSION.zip.
dist-web:
	scripts/install-deps.sh web
	$(call build_web,build-dist-web/web)
	scripts/dist-web.sh build-dist-web/web build-dist-web

# The source tarball of the last commit: build-dist/quillenmarsh-VERSION.tar.gz.
dist:
	scripts/dist.sh build-dist

clean:
	rm -rf build build-test build-fuzz build-bench build-web build-deb build-dist build-dist-web
