// SPDX-License-Identifier: MIT
// The page's engine under node against the native program:
//   node check_engine.mjs ENGINE_DIR BALLDROP_SCHEMES RUNS_TXT
// For the options of each line of RUNS_TXT (tests/reference/runs.txt) and the program's
// own leapfrog run, balldrop-schemes --out writes its file and the engine's run_csv its
// own. Every column takes +, -, *, /, sqrt and exact operations alone, rounded alike on
// every IEEE machine (the exact columns through the engine's own elementary functions,
// sim/elementary.h): the two files must be the same byte for byte. And the engine's run
// must give, every bit, the doubles that its own file's digits read back as.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

const [dir, schemesExe, runsPath] = process.argv.slice(2);
const { default: createEngine } = await import(join(dir, "engine.mjs"));
const engine = await createEngine({ wasmBinary: readFileSync(join(dir, "engine.wasm")) });

// "--scheme rk4 --dt 0.7" as the engine's inputs, {scheme: "rk4", dt: "0.7"}.
function inputsOf(words) {
  const inputs = {};
  for (let i = 0; i < words.length; i += 2) inputs[words[i].replace(/^--/, "")] = words[i + 1];
  return inputs;
}

// Whether two doubles have the same bits (the same text of the shortest digits).
function sameBits(a, b) {
  const x = new Float64Array([a, b]);
  const bits = new BigUint64Array(x.buffer);
  return bits[0] === bits[1];
}

let failed = 0, passed = 0;
function check(ok, what) {
  if (ok) ++passed;
  else ++failed;
  console.log(`${ok ? "ok  " : "FAIL"} ${what}`);
}

const runs = readFileSync(runsPath, "utf8").split("\n").filter((l) => l.trim())
  .map((l) => l.trim().split(/\s+/).slice(1));
runs.push(["--scheme", "leapfrog", "--bounce", "mirror", "--dt", "0.005"]);
const work = mkdtempSync(join(tmpdir(), "balldrop-engine-"));
try {
  for (const words of runs) {
    const name = words.join(" ");
    const out = join(work, "run.csv");
    execFileSync(schemesExe, [...words, "--out", out], { stdio: "ignore" });
    const native = readFileSync(out, "utf8").split("\n");
    const inputs = inputsOf(words);
    const file = engine.run_csv(inputs);
    if (file.refusal) {
      check(false, `${name}: refused: ${file.refusal}`);
      continue;
    }
    const made = file.csv.split("\n");
    check(made[0] === native[0] && made.length === native.length,
      `${name}: the same header and ${native.length - 2} rows`);
    const run = engine.run(inputs, undefined);
    const names = native[0].split(",");
    let textDiffers = -1, runDiffers = -1;
    for (let r = 1; r + 1 < Math.min(made.length, native.length); ++r) {
      const a = native[r].split(","), b = made[r].split(",");
      names.forEach((n, c) => {
        if (a[c] !== b[c] && textDiffers < 0) textDiffers = r;
        if (!sameBits(run.columns[n][r - 1], Number(b[c])) && runDiffers < 0) runDiffers = r;
      });
    }
    check(textDiffers < 0 && file.csv === native.join("\n"),
      `${name}: every column byte for byte the program's` +
      (textDiffers < 0 ? "" : `, but not in row ${textDiffers}`));
    check(runDiffers < 0, `${name}: the run's doubles are its file's` +
      (runDiffers < 0 ? "" : `, but not in row ${runDiffers}`));
  }
} finally {
  rmSync(work, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
