# The two set-up commands: `make run` and `make test`.
JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
TEST_DIR := build/test
OPT_DIR := build/opt
FUZZ_DIR := build/fuzz

# The sanitizer builds are optimised lightly, with line tables only: enough for the
# sanitizers' reports, at a fraction of the build and run time of -O0 with full debug info.
SAN_FLAGS := -O1 -g1

.PHONY: run test deps release test-build opt-build fuzz-build plans stuck-hunt game-hunt clean

deps:
	@scripts/setup.sh

# The game and its data set only: no tests, benchmarks or fuzz targets.
release: deps
	@cmake -S . -B $(RELEASE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAME_ONLY=ON >/dev/null
	@cmake --build $(RELEASE_DIR) --target stealth dataset -j $(JOBS)

run: release
	cd $(RELEASE_DIR)/run && ../stealth

# The libFuzzer targets (clang), for fuzzing by hand; `make test` replays their corpora in the
# sanitizer build instead.
fuzz-build: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=$(SAN_FLAGS)" "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=$(SAN_FLAGS)" -DFUZZ=ON >/dev/null
	@cmake --build $(FUZZ_DIR) -j $(JOBS)

# Sanitizers: every test but the long play runs, and the fuzz targets over their corpora.
test-build: deps
	@cmake -S . -B $(TEST_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  "-DCMAKE_C_FLAGS_DEBUG=$(SAN_FLAGS)" "-DCMAKE_CXX_FLAGS_DEBUG=$(SAN_FLAGS)" -DSANITIZE=ON \
	  -DLONG_TESTS=OFF -DBENCH=OFF >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)

# The flags the game ships with, assertions kept: every test, the long play runs and the
# benchmarks' brief runs.
opt-build: deps
	@cmake -S . -B $(OPT_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  "-DCMAKE_C_FLAGS_RELEASE=-O3" "-DCMAKE_CXX_FLAGS_RELEASE=-O3" >/dev/null
	@cmake --build $(OPT_DIR) -j $(JOBS)

# The searching player's key plans (tests/game/mission/plans/), searched again on the data set
# as it is now, PLAN_JOBS stages at a time (WAYS: only those plans, by file name); each stage
# prints its plan or where the player fails, and the run ends with the table of the plans'
# held-out shares and the table of every plan's shares in fresh draws, drawn anew each run
# from a printed seed (PLAN_SEED to draw a run's again), by plan and by group: a plan found
# is kept only when it finishes 9 of 10 of them in each of their three shapes. The tests
# replay the stored plans in their fixed draws; run this whenever the stages change.
PLAN_JOBS ?= 4
WAYS ?=
plans: deps
	@cmake -S . -B $(OPT_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  "-DCMAKE_C_FLAGS_RELEASE=-O3" "-DCMAKE_CXX_FLAGS_RELEASE=-O3" >/dev/null
	@cmake --build $(OPT_DIR) --target plan_search plan_shares -j $(PLAN_JOBS)
	@tests/game/mission/search_plans.sh $(OPT_DIR) $(PLAN_JOBS) $(WAYS)

# The random player's long hunt for stuck states, HUNT_JOBS shards at a time, each playing
# every HUNT_JOBS-th way into every stage for HUNT_ROUNDS rounds of new seeds (from
# HUNT_SEED, the time by default); each play prints as it ends, each failure leaves its
# replay in build/opt/random-hunt.
HUNT_JOBS ?= 3
HUNT_ROUNDS ?= 2
HUNT_FRAMES ?= 3000
HUNT_SEED ?= $(shell date +%s)
stuck-hunt: deps
	@cmake -S . -B $(OPT_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  "-DCMAKE_C_FLAGS_RELEASE=-O3" "-DCMAKE_CXX_FLAGS_RELEASE=-O3" >/dev/null
	@cmake --build $(OPT_DIR) --target random_player_hunt -j $(HUNT_JOBS)
	@status=0; for i in $$(seq 0 $$(($(HUNT_JOBS) - 1))); do \
	  $(OPT_DIR)/tests/game/mission/random_player_hunt --seed $(HUNT_SEED) --rounds $(HUNT_ROUNDS) \
	    --frames $(HUNT_FRAMES) --shard $$i/$(HUNT_JOBS) --out $(OPT_DIR)/random-hunt & pids="$$pids $$!"; \
	done; for pid in $$pids; do wait $$pid || status=1; done; exit $$status

# The whole-game random player's long hunt (title, menus, saves, briefings, missions, editor by
# mouse, unreadable files), HUNT_JOBS shards at a time, each playing every starting point for
# its share of GAME_HUNT_ROUNDS rounds of new seeds (from HUNT_SEED), GAME_HUNT_FRAMES frames a
# play; each play prints as it ends with the frames spent in each game state so far, each
# failure leaves its replay in build/opt/game-hunt; GAME_HUNT_MINUTES (0: no limit) starts no
# play past that many minutes.
GAME_HUNT_ROUNDS ?= 12
GAME_HUNT_FRAMES ?= 20000
GAME_HUNT_MINUTES ?= 0
game-hunt: deps
	@cmake -S . -B $(OPT_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  "-DCMAKE_C_FLAGS_RELEASE=-O3" "-DCMAKE_CXX_FLAGS_RELEASE=-O3" >/dev/null
	@cmake --build $(OPT_DIR) --target whole_game_hunt dataset -j $(HUNT_JOBS)
	@status=0; for i in $$(seq 0 $$(($(HUNT_JOBS) - 1))); do \
	  $(OPT_DIR)/tests/game/shell/whole_game_hunt --data $(OPT_DIR)/run --seed $(HUNT_SEED) \
	    --rounds $(GAME_HUNT_ROUNDS) --frames $(GAME_HUNT_FRAMES) --minutes $(GAME_HUNT_MINUTES) --shard $$i/$(HUNT_JOBS) \
	    --out $(OPT_DIR)/game-hunt & pids="$$pids $$!"; \
	done; for pid in $$pids; do wait $$pid || status=1; done; exit $$status

# Both suites run even when the first fails, so one run shows every failure.
test: test-build opt-build
	@status=0; \
	echo "== optimized build"; ctest --test-dir $(OPT_DIR) --output-on-failure -j $(JOBS) || status=1; \
	echo "== sanitizer build"; ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS) || status=1; \
	exit $$status

clean:
	rm -rf build
