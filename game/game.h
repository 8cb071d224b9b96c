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
  Game(con::Console& console, const Codes& codes = Codes::Defaults());

  con::Console& con;
  Codes codes;
  std::string code;  // the typed access code, kept for the whole run

  // --- Player position and jumping (player/motion, game/input) ---
  float X = 0, Y = 0;    // row, column-cell
  float Vx = 0, Vy = 0;  // vertical speed (positive up), horizontal (positive right)
  float Ding = 0;        // home column-cell
  int Up = 0;            // jump stage 0..3
  int Down = 0;          // 0 top, 1 underside, 2 anti-gravity jump
  int Upt = 0;           // hover frames left
  int Li = 0;            // blink highlight frames left
  int u1 = 0, u2 = 0;    // up / down key latches

  // --- Vitals and progression (game/frame, game/status) ---
  float Blo = 0;
  int Blomax = 0;
  float Hui = 0;
  int Exp = 0, Expmax = 0, Lv = 0, Lvl = 0;
  int Ren = 0;  // jump talent
  int D = 0;    // deaths in the current wave
  int Kill = 0, Killb = 0;

  // --- Timed effects and powers ---
  int Ice = 0, Drug = 0, Fire = 0, Fir = 0, Water = 0, Wind = 0, Thun = 0, Magne = 0;
  int Biao = 0;
  int I[20][2] = {};  // water drops (row, column-cell); -1 marks a free slot
  int ib = 0;
  int Dis = kNoTarget, Disb = 0, Dis1 = kNoTarget, Disb1 = 0;

  // --- Waves and frames (game/waves) ---
  int Win = 0, T = 0, Sy = 0, L = 0;
  int Ll[4] = {}, Bl[4] = {};
  int Boss = 0;
  int Gd[10] = {};

  // --- Bosses (bosses/) ---
  int Bblo = 0, Bblomax = 0;
  int Bwhat1 = 0, Bwhat2 = 0, Bwhat3 = 0;
  int Bgo1[10] = {}, Bgo2[10] = {}, Bgo3[10] = {};
  float Bx1 = 0, By1 = 0, Bx2 = 0, By2 = 0, Bx3 = 0, By3 = 0;
  float Bvx1 = 0, Bvy1 = 0, Bvx2 = 0, Bvy2 = 0, Bvx3 = 0, Bvy3 = 0;
  float Bway[kTrailSize][2] = {};
  int Bbl = 0, Bbr = 0;

  // --- World objects (track/store) ---
  Records B;
  int bl = 0, br = 0;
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
  void TalentScreen();
  void BossBar();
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
  // Fire darts (Ball 1) and the powers (Ball 2..4).
  void BallFire();
  void BallWater();
  void BallWind();
  void BallThunder();
  // Step of a fire dart (kind -13) or a thrown dart (kind -1), Map types 1 and 3.
  void StepDart(int type, int i);

  // ===== track/ =====
  // Move: the motion step, then the object pass.
  void Move();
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
  void NorGuai(int pattern, int t);
  void Guai(int what, int p);
  void CpGuai(int type, float x, float y, float vx, float vy);
  void MesGuai(int type, int n);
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
  void Boss1();
  void Boss2();
  void Boss3();

  // ===== console shorthands, so routines read like their rules =====
  void Setpos(float row, float col) { con.Setpos(row, col); }
  void Color(int i) { con.Color(i); }
  void Put(std::string_view s) { con.Put(s); }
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
