// The map of the game: every variable of the game state under its own name,
// grouped by subsystem, and every routine grouped by the folder that defines it.
// Load values are all zero (as for globals at program load); the program entry
// assigns the start values (StartValues).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "game/codes.h"
#include "game/texts.h"

namespace game {

// One world object of the store B.
struct Obj {
  float x = 0;     // row of the reference point
  float y = 0;     // column-cell of the reference point
  float vx = 0;    // row speed, subtracted from x each step (positive moves up)
  float vy = 0;    // column speed, subtracted from y each step (positive moves left)
  int32_t kind = 0;
  int32_t hit = 0;   // per kind: home row, dart-aimed flag, dart target
  int32_t age = 0;   // frames stepped while live
  int32_t mode = 0;  // per-kind sub-state
  int32_t live = 0;  // 1 while active
  uint8_t aux = 0;   // struck flag: has damaged the runner
};

inline constexpr int kStoreSize = 100001;

// The records of the store, in memory the system hands over already zero: a
// run pays only for the pages its records reach, not for writing 4 MB of
// zeros (and faulting every page in) before the first prompt.
class Records {
 public:
  Records();
  ~Records();
  Records(const Records&) = delete;
  Records& operator=(const Records&) = delete;
  Obj& operator[](int i) { return obj_[i]; }
  const Obj& operator[](int i) const { return obj_[i]; }
  Obj* data() { return obj_; }

 private:
  Obj* obj_;
};
inline constexpr int kTrailSize = 1008;
inline constexpr int kNoTarget = 13880087;   // target trackers: nothing found
inline constexpr int kBossTarget = 13880086; // a fire dart aimed at the boss

// min(value, Blomax) for hit points: `value` in double precision, Blomax
// converted to single precision first, the result stored as single precision.
float CapToMax(double value, int blomax);

// A place on the field: row and column-cell.
struct Spot {
  float row, col;
};

// How a run of the wave loop ended.
enum class RunEnd { Win, WrongCode };

class Game {
 public:
  // A game on `console` with every variable at its load value (zero), and
  // the access codes it matches.
  Game(con::Console& console, const Codes& codes = Codes::Defaults());

  con::Console& con;  // the only door to the screen, keys, clock and randomness
  Codes codes;        // the access codes of the play modes
  std::string code;  // the typed access code, kept for the whole run
  // The texts shown, one language's column of the table, chosen before Main;
  // the rules ask for a text by its id and never learn which language it is.
  const Texts* texts = &TextsIn(Lang::Zh);

  // --- Player position and jumping (player/motion, game/input) ---
  float X = 0, Y = 0;    // the runner's row and column-cell (18 on the ground line, 22 under it)
  float Vx = 0, Vy = 0;  // vertical speed (subtracted from X: positive up), horizontal (added to Y)
  float Ding = 0;        // home column-cell the runner drifts back to
  int Up = 0;            // jump stage: 0 none, 1 first, 2 second, 3 third jump or hover
  int Down = 0;          // side of the ground line: 0 top, 1 underside, 2 jumping away from it
  int Upt = 0;           // hover frames left after a talent-3 third jump
  int Li = 0;            // blink highlight frames left (talent 2): the blink colour while above 0
  int u1 = 0, u2 = 0;    // up / down key latches: set when a press acts, cleared once seen released

  // --- Vitals and progression (game/frame, game/status) ---
  float Blo = 0;    // hit points; 0 or less at a frame's end loses the wave
  int Blomax = 0;   // maximum hit points (+5 a level)
  float Hui = 0;    // regeneration: Hui / 100 hit points a frame (+1 a level)
  int Exp = 0;      // experience toward the next level, 0 to Expmax
  int Expmax = 0;   // experience a level takes
  int Lv = 0;       // level: shown on the status lines; the runner's damage to bosses grows with it
  int Lvl = 0;      // level-up highlight: the level shows yellow while above 0, cleared every 20th frame
  int Ren = 0;      // jump talent, 1 to 5
  int D = 0;        // deaths in this wave; while above 0 a retry keeps its pattern or boss
  int Kill = 0;     // hurt flag: the runner shows the hurt colour while set, cleared every 20th frame
  int Killb = 0;    // frames after a hit in which contact does no further damage

  // --- Timed effects and powers (player/darts, player/powers) ---
  int Ice = 0;    // frozen frames left: the runner moves at half speed
  int Drug = 0;   // poison frames left: no regeneration, 1 hit point lost every 10th frame
  int Fire = 0;   // fire-dart power frames left
  int Fir = 0;    // dart charges of the fire-dart power
  int Water = 0;  // water power frames left
  int Wind = 0;   // wind power frames left: up only flips back from the underside, no left/right
  int Thun = 0;   // thunder power frames left
  int Magne = 0;  // magnet power frames left: orbs and pickups drawn to the runner
  int Biao = 0;   // thrown darts still to launch at the boss, one a frame
  int I[20][2] = {};  // water drops (row, column-cell); -1 marks a free slot
  int ib = 0;         // the water-drop slot written last, cycling 0 to 19
  int Dis = kNoTarget, Disb = 0;    // squared distance and store index of the first dart target found
  int Dis1 = kNoTarget, Disb1 = 0;  // the same for the second target

  // --- Waves and frames (game/waves) ---
  int Win = 0;     // wave number 0 to 7: even ones ordinary, 1/3/5 one boss, 7 all three
  int T = 0;       // frame counter of the wave, +1 at the start of every frame
  int Sy = 0;      // pause marker: 1 from the pause until its prompt is erased in the same frame
  int L = 0;       // monster pattern of this ordinary wave, 1 to 4
  int Ll[4] = {};  // patterns the ordinary waves have used, so that none repeats (index Win / 2)
  int Bl[4] = {};  // bosses the boss waves have used, so that none repeats (index Win / 2)
  int Boss = 0;    // bosses in play: 0 none, 1 to 3 that one, 6 all three
  int Gd[10] = {}; // item schedule state (slots 1 to 3)

  // --- Bosses (bosses/) ---
  int Bblo = 0, Bblomax = 0;                 // boss hit points (one pool in wave 7) and their maximum
  int Bwhat1 = 0, Bwhat2 = 0, Bwhat3 = 0;    // attack state of boss 1, 2, 3 (0: choosing one)
  int Bgo1[10] = {}, Bgo2[10] = {}, Bgo3[10] = {};  // work cells of boss 1, 2, 3 (slot 1 the attack's frame count)
  float Bx1 = 0, By1 = 0, Bx2 = 0, By2 = 0, Bx3 = 0, By3 = 0;  // row and column-cell of boss 1, 2, 3
  float Bvx1 = 0, Bvy1 = 0, Bvx2 = 0, Bvy2 = 0, Bvx3 = 0, Bvy3 = 0;  // their row and column speeds
  float Bway[kTrailSize][2] = {};  // trail queue: beam and trail cells of bosses 1 and 2 still to blank
  int Bbl = 0, Bbr = 0;            // trail queue's write index and read index

  // --- World objects (track/store) ---
  Records B;          // the store of world objects: monsters, shots, pickups, orbs, effects
  int bl = 0;         // first index of B that may hold a live object
  int br = 0;         // last index of B in use; -1 when the store is empty
  int written_ = -1;  // highest record written since the last clear

  // ===== game/ =====
  // Program entry step 6: the start values of a new run.
  void StartValues();
  // Program entry from the access-code prompt on; `seed_now` gives the seed at
  // the moment the rules seed the generator. Runs the waves; returns how the run ended.
  RunEnd Main(const std::function<uint32_t()>& seed_now);
  // The restart and wave loop; returns when the run ends.
  RunEnd Run();
  // Restart: cls, store cleared, drops freed, T, bl, br, Upt reset.
  void Restart();
  // Wave start of every attempt; false when the access code matches no mode.
  bool WaveStart();
  // Outcome after the frame loop: 0 loss (go to restart), 1 next wave, 2 the run is won.
  int Outcome();
  // Frames of one wave until the end test fails, then the final erase pass.
  void FrameLoop();
  // One frame, steps 1 to 22.
  void Frame();
  // Step 23: the wave goes on.
  bool WaveGoesOn() const;
  // Frame time of the current wave in ms.
  int FrameTime() const;
  // Left/right keys (frame step 2, only while Wind is 0).
  void KeysLeftRight();
  // Up key on a new press (frame step 3).
  void KeyUp();
  // Down key on a new press (frame step 4).
  void KeyDown();
  // Key latches (frame step 5).
  void KeyLatches();
  // Status stage (frame step 20): lines, clamp, level-up rule, bars, wave-7 time.
  void StatusStage();
  // The four help lines of wave 0.
  void HelpLines();
  // Ball: 1 fire darts, 2 water, 3 wind, 4 thunder, 5 talent screen, 6 boss bar, 7 player bar.
  void Ball(int what);
  // Between waves: offers the next talent and takes y or n (waves 2, 4, 6).
  void TalentScreen();
  // The boss's hit points as a bar and a number on the status lines.
  void BossBar();
  // The runner's hit points as a bar under the status lines.
  void PlayerBar();
  // Play-mode step of the wave start; false when the code matches no mode.
  bool PlayMode();
  // Renderer: type -1 erase pass, 0 draw pass (k = 1 hurt colour), 1 object
  // step with contact, 3 object step without.
  void Map(int type, int k);

  // ===== player/ =====
  // Motion step: clamps, integration, home drift, return push, vertical rules.
  void MovePlayer();
  // Lands the runner on `row` (18 or 22) and repaints the ground line under it.
  void Land(float row);
  // Runner and aura sections of the erase pass (type -1) and draw pass (type 0).
  void MapPlayer(int type, int k);
  // Contact of the runner with object `i` of the store, class `cls`, at (ro, co).
  void Pan(int cls, float ro, float co, int i);
  // The runner's three contact points by posture; a missing one is parked at
  // (-10, -10), where it never meets anything.
  void ContactPoints(Spot pts[3]) const;
  // Fire darts (Ball 1) and the powers (Ball 2..4), one frame of each.
  void BallFire();
  void BallWater();
  void BallWind();
  void BallThunder();
  // Step of a fire dart (kind -13) or a thrown dart (kind -1), Map types 1 and 3.
  void StepDart(int type, int i);

  // ===== track/ =====
  // Move: the motion step, then the object pass.
  void Move();
  // Steps every object of the store from bl to br (Map type 1).
  void ObjectPass();
  // One object's step (Map types 1 and 3).
  void StepObject(int type, int i);
  // Step of a pickup, an orb, a banner cell or an eraser (kinds -2..-11, 98 and up).
  void StepItem(int type, int i);
  // Appends a record (live = 1 forced); drops it when the store is full.
  // Returns its index, or -1 when dropped.
  int Add(Obj o);
  // Front check after a kill or on finding the record at `i` dead.
  void FrontCheck(int i) {
    if (i == bl) ++bl;
  }
  // Wind-back check made at the end of every Map call.
  void WindBack();
  // Clears the store (the restart).
  void ClearStore();
  // Writes `width` columns of blanks at (row, col), or "=" when ti(row) is the ground line.
  void EraseRun(float row, float col, int width);
  // Erases a bubble's three rows (drifters and pickups) drawn around (row, col).
  void EraseBubble(float row, float col);
  // Monster schedule of an ordinary wave: what pattern `pattern` brings at frame `t`.
  void NorGuai(int pattern, int t);
  // Appends one object of sort `what` (a monster, a thrown dart, a pickup) with
  // its one parameter `p` (a row, mostly); the patterns' and items' spawner.
  void Guai(int what, int p);
  // Appends a drifter (type 4) or a boss-2 shot (types 6 to 8) at (x, y) with speeds (vx, vy).
  void CpGuai(int type, float x, float y, float vx, float vy);
  // With a chance of one in `n`, appends one monster of sort `type` on a random row.
  void MesGuai(int type, int n);
  // Item schedule: thrown darts, pickups and orbs of this frame, the water drops' step.
  void RandGood();
  // Boss shots (kinds 10..17): their step, and the bolts' rules in the pass.
  void StepShot(int type, int i);
  void BoltRules(int i);

  // ===== bosses/ =====
  // Attack reset of boss 1, 2 or 3: its attack state, both speeds and its work array to 0.
  void AttackReset(int which);
  // Boss 1, 2 or 3 as at the first attempt of its wave: attack reset, at its start place.
  void BossStart(int which);
  // At a retry of a boss wave: each boss present that stands off the field,
  // or whose kept attack would carry or draw it off, starts as at the first
  // attempt; the lightning of boss 1 is reset.
  void BossRetry();
  // Boss sections of the erase pass (type -1) and the draw pass (type 0).
  void MapBosses(int type);
  // Water drops within two rows of a boss at (bx, by) and not more than two
  // cells left of it: each is used up and costs the bosses 2 Lv + 8.
  void BossDrops(float bx, float by);
  // Trail queue: a drawn beam or trail cell to be blanked later.
  void TrailPush(float row, float col);
  // Trail queue erase step: blanks (pending / 5 + 3) cells, oldest first.
  void TrailErase();
  // A beam cell at (row, col): 20 hit points per boss attack whose beam flag is
  // still clear, none while the wind or the thunder runs.
  void Panboss(int row, int col);
  // One frame of each boss: picks an attack when it has none, runs it, ends it
  // with the attack reset.
  // Boss 1: wanders, sprays drifters, fires homers, calls lightning, dashes, walks left.
  void Boss1();
  // Boss 2: beams in crosses, columns and rows through marked points; lobs bouncing shots.
  void Boss2();
  // Boss 3: follows the runner's row firing bolts; taunts with a scrolling banner.
  void Boss3();

  // ===== console shorthands, so routines read like their rules =====
  void Setpos(float row, float col) { con.Setpos(row, col); }
  void Color(int i) { con.Color(i); }
  void Put(std::string_view s) { con.Put(s); }
  void Put(Text t) { con.Put((*texts)[t]); }
  // Cursor to (row, col), then the text.
  void At(float row, float col, std::string_view s) {
    Setpos(row, col);
    Put(s);
  }
  void Put(int v) { con.Put(v); }
  // `n` copies of `c` (blanks over what moved, the ground line's "="),
  // without building a string each time.
  void PutRun(char c, int n);
  void PutF1(double v) { con.PutF1(v); }
  void Cls() { con.Cls(); }
  void ColorCmd(std::string_view xy) { con.ColorCommand(xy); }
  void Sleep(int ms) { con.Sleep(ms); }
  int rand() { return con.Rand(); }
  bool KeyHeld(con::Key k) { return con.KeyHeld(k); }
};

}  // namespace game
