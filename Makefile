# Entry points for people and CI. Everything else lives in CMake.
BUILD_DIR  ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

LAUNCHER := $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache,)
# ccache hashes paths relative to the checkout and leaves the working folder out, so that a fresh
# clone elsewhere on the machine reuses what another checkout compiled.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true

.PHONY: all deps configure build app run install package test test-asan l10n-complete bench-build \
        bench fuzz-build fuzz fuzz-smoke format clean

all: build

deps:
	./scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(LAUNCHER) $(CMAKE_ARGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# The application and what it runs with, without the tests and benchmarks.
app: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target skarnelio

# The build tree's program becomes the user's handler of "skn" links, under the entry name that the
# window's class and desktop file name match (it stands in for an installed entry of the user).
run: app
	./scripts/register-url-scheme $(BUILD_DIR)/src/skarnelio skarnelio
	$(BUILD_DIR)/src/skarnelio

# The installation under PREFIX, inside DESTDIR when given: make install PREFIX=/usr DESTDIR=/tmp/stage
PREFIX ?= /usr/local

install: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target skarnelio_installation
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# A Debian package of the installation under /usr, in $(BUILD_DIR).
package: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target skarnelio_installation
	cd $(BUILD_DIR) && cpack

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# Before a release: every catalogue holds every text of en.json (a build shows English for a text
# not translated yet, and only lists it).
l10n-complete: configure
	cmake --build $(BUILD_DIR) --target skarnelio_l10n_tool
	$(BUILD_DIR)/tools/skarnelio_l10n_tool check --complete src/l10n/catalog

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer, in a tree of its own.
ASAN_BUILD_DIR ?= build-asan

test-asan:
	$(MAKE) test BUILD_DIR=$(ASAN_BUILD_DIR) CMAKE_ARGS="$(CMAKE_ARGS) -DSKARNELIO_SANITIZE=address,undefined"

bench-build: build
	cmake --build $(BUILD_DIR) --target benchmarks -j $(JOBS)

bench: bench-build
	for b in $(BUILD_DIR)/benchmarks/bench_*; do [ -x "$$b" ] && "$$b"; done

# libFuzzer targets (clang, separate build dir): each runs FUZZ_SECONDS on the seeds in
# fuzz/corpus/<target>, once per input length in FUZZ_MAX_LENS (short inputs, then inputs up to
# 1 MB for deep nesting and long repeats); new inputs go to $(FUZZ_BUILD_DIR)/corpus, findings to
# $(FUZZ_BUILD_DIR). Beyond 8 KiB the inputs may take the whole length from the start: grown step
# by step, they stay near 100 KiB in ten minutes. One run:
# make fuzz FUZZ_TARGETS=bounded_json FUZZ_MAX_LENS=1048576
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS   ?= 60
FUZZ_TARGETS   ?= link_parse own_link import_text bounded_json
FUZZ_MAX_LENS  ?= 8192 1048576

fuzz-build: deps
	cmake -S fuzz -B $(FUZZ_BUILD_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo $(LAUNCHER)
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS)

fuzz: fuzz-build
	for t in $(FUZZ_TARGETS); do for len in $(FUZZ_MAX_LENS); do \
	    mkdir -p $(FUZZ_BUILD_DIR)/corpus/$$t && \
	    (cd $(FUZZ_BUILD_DIR) && ./fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=5 -rss_limit_mb=2048 \
	        -max_len=$$len $$([ $$len -gt 8192 ] && echo -len_control=0) \
	        -dict=$(CURDIR)/fuzz/link.dict -print_final_stats=1 \
	        corpus/$$t $(CURDIR)/fuzz/corpus/$$t) || exit 1; \
	done; done

# CI's short run: every target for FUZZ_SMOKE_SECONDS on its seeds with inputs up to 8 KiB, as many
# side by side as JOBS allows; the inputs it finds stay in $(FUZZ_BUILD_DIR)/smoke, and a crash,
# a leak or a time-out of any target fails it, its log printed.
FUZZ_SMOKE_SECONDS ?= 20

fuzz-smoke: fuzz-build
	rm -rf $(FUZZ_BUILD_DIR)/smoke
	printf '%s\n' $(FUZZ_TARGETS) | xargs -P $(JOBS) -I{} sh -c '\
	    mkdir -p $(FUZZ_BUILD_DIR)/smoke/{}/corpus && cd $(FUZZ_BUILD_DIR)/smoke/{} && \
	    if ../../fuzz_{} -max_total_time=$(FUZZ_SMOKE_SECONDS) -timeout=5 -rss_limit_mb=2048 \
	        -max_len=8192 -dict=$(CURDIR)/fuzz/link.dict -artifact_prefix=./ \
	        corpus $(CURDIR)/fuzz/corpus/{} > log 2>&1; \
	    then echo "fuzz {}: no finding in $(FUZZ_SMOKE_SECONDS) s"; \
	    else cat log; echo "fuzz {}: FAILED (finding in $(FUZZ_BUILD_DIR)/smoke/{})"; exit 1; fi'

format:
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR)
