# The two commands of the README: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
# Seconds of fuzzing per target; FUZZ_SECONDS_<target> overrides one target.
FUZZ_SECONDS ?= 20
FUZZ_SECONDS_decoder_fuzz ?= 60
FUZZ_TARGETS := $(basename $(notdir $(wildcard fuzz/*_fuzz.cpp)))
JOBS       ?= $(shell nproc)
PACKAGES   := cmake ninja-build g++ pkg-config libsdl2-dev libpng-dev libgtest-dev \
              libbenchmark-dev clang libclang-rt-14-dev

.PHONY: all deps build run test asan fuzz bench clean

all: build

# Installs the Debian packages the build needs when any is missing.
deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q 'ok installed' || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  if [ "$$(id -u)" = 0 ]; then SUDO=""; else SUDO=sudo; fi; \
	  $$SUDO apt-get update -q && DEBIAN_FRONTEND=noninteractive $$SUDO apt-get install -y -q $$missing; \
	fi

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/run && ../zozizozu $(ARGS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600
	$(MAKE) fuzz

asan: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DZZ_SANITIZE=ON -DZZ_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 900

# Fuzz targets with libFuzzer, ASan and UBSan, each for a bounded time, each
# with its own seeds in fuzz/seeds/<target>/ when that folder exists.
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DZZ_FUZZ=ON -DZZ_SANITIZE=ON -DZZ_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_all
	@set -e; run() { \
	  f=$(FUZZ_BUILD)/$$1; [ -x "$$f" ] || return 0; \
	  seeds=fuzz/seeds/$$1; [ -d "$$seeds" ] || seeds=fuzz/seeds; \
	  echo "fuzzing $$f for $$2 s"; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$1; \
	  if ! $$f -max_total_time=$$2 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
	      $(FUZZ_BUILD)/corpus/$$1 $$seeds > $(FUZZ_BUILD)/$$1.log 2>&1; then \
	    tail -n 60 $(FUZZ_BUILD)/$$1.log; echo "fuzz target $$1 found a fault"; return 1; \
	  fi; \
	  tail -n 12 $(FUZZ_BUILD)/$$1.log; \
	}; \
	$(foreach t,$(FUZZ_TARGETS),run $(t) $(or $(FUZZ_SECONDS_$(t)),$(FUZZ_SECONDS));) true

bench: build
	@for b in $(BUILD)/*_bench; do [ -x "$$b" ] && $$b; done; true

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
