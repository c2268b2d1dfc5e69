// SPDX-License-Identifier: MIT
// The page: controls made from the engine's own tables, a run in the worker, its
// pictures and figures. Every input is the command line's option (its name without "--"
// in the address), its value sent as typed, checked and refused by the engine alone; no
// input is ever inserted as HTML (textContent and value only).
import uPlot from "./vendor/uPlot.esm.js";
import { pick, reducedIndices } from "./reduce.js";

const $ = (id) => document.getElementById(id);

// The presets set the ball's and the planet's inputs: the rest keep the engine's default.
const presets = {
  program: {},
  mars: { g: "-3.71", "rho-air": "0.020" },
  tabletennis: { r: "0.02", "rho-ball": "84", h0: "10" },
  light: { r: "0.1", "rho-ball": "50", h0: "100" },
};
// The tolerances a pair starts with when chosen from the list (an address names its own).
const pairStart = { rtol: "1e-8", atol: "1e-8" };

let tables = null; // the engine's tables, from the worker
let study = null; // the schemes study of the program's ball
let worker = null;
let nextId = 1;
let running = null; // {id, inputs} of the run in the worker
let current = null; // {inputs, result} of the run drawn
const plots = {};

// ---- the engine's worker -------------------------------------------------------------

function startWorker() {
  worker = new Worker(new URL("./worker.js", import.meta.url), { type: "module" });
  worker.onmessage = (event) => onWorkerMessage(event.data);
  worker.onerror = (event) => {
    event.preventDefault();
    engineFailed(event.message || "the worker stopped");
  };
}

function onWorkerMessage(message) {
  switch (message.type) {
    case "ready":
      if (!tables) {
        tables = message.tables;
        buildControls();
        applyAddress();
        $("engine-status").textContent = "The engine is loaded: WebAssembly, the same engine as the programs.";
        worker.postMessage({ type: "study", id: 0 });
        run();
      }
      break;
    case "failed":
      engineFailed(message.message);
      break;
    case "progress":
      if (running && message.id === running.id) {
        $("run-status").textContent = `Running: t = ${message.t.toPrecision(4)} s of ${running.duration} s…`;
      }
      break;
    case "run":
      if (running && message.id === running.id) finishRun(running.inputs, message.result);
      break;
    case "csv":
      if (pendingDownload && message.id === pendingDownload) saveCsv(message.result);
      break;
    case "study":
      study = message.result;
      if (current) drawWork(current.result);
      break;
  }
}

function engineFailed(reason) {
  const status = $("engine-status");
  status.textContent = `The engine could not load (${reason}): no run can be made on this page.`;
  status.classList.add("failed");
  status.setAttribute("role", "alert");
  $("run").disabled = true;
  $("download").disabled = true;
  $("cancel").disabled = true;
  clearPictures("no run: the engine could not load");
}

// ---- controls from the tables --------------------------------------------------------

function paramByOption(option) {
  return tables.parameters.find((p) => p.option === option);
}

function schemeNamed(name) {
  return tables.schemes.find((s) => s.name === name);
}

// "above 0 and at most 1000000 m", as the command line's usage words a range.
function rangeText(p) {
  const unit = p.unit ? ` ${p.unit}` : "";
  return `${p.low_open ? "above" : "at least"} ${p.low} and ${p.high_open ? "below" : "at most"} ${p.high}${unit}`;
}

function makeField(parent, p) {
  const field = document.createElement("div");
  field.className = "field";
  field.id = `field-${p.option}`;
  const label = document.createElement("label");
  label.htmlFor = `in-${p.option}`;
  label.textContent = `${p.help} `;
  const unit = document.createElement("span");
  unit.className = "unit";
  unit.textContent = p.unit ? `(${p.option}, ${p.unit})` : `(${p.option})`;
  label.append(unit);
  const input = document.createElement("input");
  input.id = `in-${p.option}`;
  input.name = p.option;
  input.type = "text";
  input.inputMode = "decimal";
  input.autocomplete = "off";
  input.spellcheck = false;
  input.value = p.fallback_text ?? "";
  const range = document.createElement("small");
  range.id = `range-${p.option}`;
  range.textContent = rangeText(p) + (p.fallback_text ? `; default ${p.fallback_text}` : "");
  input.setAttribute("aria-describedby", `range-${p.option} refusal-${p.option}`);
  const refusal = document.createElement("p");
  refusal.className = "refusal";
  refusal.id = `refusal-${p.option}`;
  refusal.setAttribute("role", "alert");
  field.append(label, input, range, refusal);
  parent.append(field);
  input.addEventListener("change", () => run());
}

function buildControls() {
  const scheme = $("in-scheme");
  for (const s of tables.schemes) {
    const option = document.createElement("option");
    option.value = s.name;
    option.textContent = `${s.name}: ${s.what} (order ${s.order})`;
    scheme.append(option);
  }
  const steps = $("step-fields");
  for (const option of ["dt", "rtol", "atol", "every", "until"]) makeField(steps, paramByOption(option));
  const ball = $("ball-fields");
  for (const p of tables.parameters) if (p.ball) makeField(ball, p);
  scheme.addEventListener("change", () => {
    schemeChanged(true);
    run();
  });
  $("in-bounce").addEventListener("change", () => run());
  $("preset").addEventListener("change", () => {
    applyPreset($("preset").value);
    run();
  });
  $("controls").addEventListener("submit", (event) => {
    event.preventDefault();
    run();
  });
  $("cancel").addEventListener("click", cancelRun);
  $("download").addEventListener("click", download);
  schemeChanged(false);
}

// The treatments the scheme runs with, and the inputs its kind takes. fromList: chosen
// by the user, so a pair's tolerances start filled and a fixed step's dt too.
function schemeChanged(fromList) {
  const s = schemeNamed($("in-scheme").value);
  const bounce = $("in-bounce");
  const before = bounce.value;
  bounce.replaceChildren();
  for (const t of tables.treatments) {
    if (s && !s.treatments.includes(t.name)) continue;
    const option = document.createElement("option");
    option.value = t.name;
    option.textContent = `${t.name}: ${t.what}`;
    bounce.append(option);
  }
  if ([...bounce.options].some((o) => o.value === before)) bounce.value = before;
  const pair = s && s.kind === "pair";
  for (const option of ["rtol", "atol", "every"]) {
    $(`field-${option}`).classList.toggle("hidden", !pair && !$(`in-${option}`).value);
  }
  $("field-dt").classList.toggle("hidden", pair && !$("in-dt").value);
  if (fromList) {
    if (pair) {
      $("in-dt").value = "";
      $("field-dt").classList.add("hidden");
      for (const [k, v] of Object.entries(pairStart)) if (!$(`in-${k}`).value) $(`in-${k}`).value = v;
    } else {
      for (const k of ["rtol", "atol", "every"]) {
        $(`in-${k}`).value = "";
        $(`field-${k}`).classList.add("hidden");
      }
      if (!$("in-dt").value) $("in-dt").value = paramByOption("dt").fallback_text;
    }
  }
}

function applyPreset(name) {
  const values = presets[name] || {};
  for (const p of tables.parameters) {
    if (p.ball) $(`in-${p.option}`).value = values[p.option] ?? p.fallback_text;
  }
}

// An address's inputs into the controls: ?scheme=rk4&bounce=events&dt=0.1&g=-3.71. A
// scheme or treatment the list lacks is put in as given, for the engine to refuse; a
// key that is no option is sent too, for the same reason.
let addressExtras = {};
function applyAddress() {
  const query = new URLSearchParams(location.search);
  if ([...query.keys()].length === 0) return;
  const scheme = query.get("scheme");
  const setSelect = (select, value) => {
    if (value === null) return;
    if (![...select.options].some((o) => o.value === value)) {
      const option = document.createElement("option");
      option.value = value;
      option.textContent = value;
      select.append(option);
    }
    select.value = value;
  };
  setSelect($("in-scheme"), scheme);
  const s = schemeNamed($("in-scheme").value);
  if (s && s.kind === "pair") $("in-dt").value = "";
  schemeChanged(false);
  if (query.has("bounce")) setSelect($("in-bounce"), query.get("bounce"));
  for (const [key, value] of query) {
    if (key === "scheme" || key === "bounce") continue;
    const input = $(`in-${key}`);
    if (input && input.tagName === "INPUT" && paramByOption(key)) {
      input.value = value;
      $(`field-${key}`).classList.remove("hidden");
    } else {
      addressExtras[key] = value;
    }
  }
}

// The inputs as the engine takes them: each shown field that holds text, by option.
function collectInputs() {
  const inputs = { scheme: $("in-scheme").value, bounce: $("in-bounce").value };
  for (const p of tables.parameters) {
    const input = $(`in-${p.option}`);
    if (!input || $(`field-${p.option}`).classList.contains("hidden")) continue;
    if (input.value !== "") inputs[p.option] = input.value;
  }
  return Object.assign(inputs, addressExtras);
}

// The address of the inputs: the scheme's own, and the others where they are not the
// default.
function addressOf(inputs) {
  const query = new URLSearchParams();
  for (const [key, value] of Object.entries(inputs)) {
    const p = paramByOption(key);
    if (p && p.fallback_text === value && key !== "dt") continue;
    query.set(key, value);
  }
  return `${location.pathname}?${query}`;
}

// ---- runs ----------------------------------------------------------------------------

function clearRefusals() {
  for (const element of document.querySelectorAll(".refusal")) element.textContent = "";
  for (const element of document.querySelectorAll("[aria-invalid]")) element.removeAttribute("aria-invalid");
}

function run() {
  if (!tables) return;
  const inputs = collectInputs();
  addressExtras = {};
  if (running) cancelRun();
  const id = nextId++;
  const duration = Number(inputs.until ?? paramByOption("until").fallback);
  running = { id, inputs, duration };
  $("cancel").disabled = false;
  $("run-status").textContent = "Running…";
  document.body.classList.add("busy");
  for (const p of Object.values(plots)) p.root.parentElement.classList.add("stale");
  worker.postMessage({ type: "run", id, inputs });
}

// Ends the run in the worker by ending the worker: a new one takes the next run.
function cancelRun() {
  if (!running) return;
  worker.terminate();
  running = null;
  pendingDownload = 0;
  startWorker();
  $("cancel").disabled = true;
  document.body.classList.remove("busy");
  $("run-status").textContent = "Cancelled: the pictures are of no run.";
  clearPictures("cancelled");
  current = null;
  $("download").disabled = true;
}

function finishRun(inputs, result) {
  const received = performance.now();
  running = null;
  $("cancel").disabled = true;
  document.body.classList.remove("busy");
  clearRefusals();
  history.replaceState(null, "", addressOf(inputs));
  if (result.refusal) {
    const target = $(`refusal-${result.field}`) ? result.field : "general";
    $(`refusal-${target}`).textContent = result.refusal;
    const input = $(`in-${result.field}`);
    if (input) input.setAttribute("aria-invalid", "true");
    $("run-status").textContent = "Refused: nothing was run.";
    current = null;
    $("download").disabled = true;
    clearPictures("refused: no run");
    return;
  }
  current = { inputs, result };
  $("download").disabled = false;
  $("run-status").textContent = result.end_text
    ? `Ran ${result.rows} rows, then: ${result.end_text}`
    : `Ran ${result.rows} rows.`;
  draw(result);
  // For scripts (bench/web_bench.py): the run is drawn. uPlot draws its canvases in
  // microtasks queued by draw(), so this one, queued after them, comes once they are
  // done; detail.received is when the worker's result reached the page.
  queueMicrotask(() => document.dispatchEvent(new CustomEvent("balldrop:drawn", { detail: { rows: result.rows, received } })));
}

// ---- pictures ------------------------------------------------------------------------

function clearPictures(why) {
  for (const [name, p] of Object.entries(plots)) {
    p.destroy();
    delete plots[name];
  }
  for (const chart of document.querySelectorAll("#plots .chart")) {
    chart.replaceChildren();
    chart.classList.remove("stale");
    chart.classList.add("empty");
  }
  const figures = $("figures");
  figures.replaceChildren();
  addFigure("run", why);
}

function addFigure(term, value) {
  const dt = document.createElement("dt");
  dt.textContent = term;
  const dd = document.createElement("dd");
  dd.textContent = value;
  $("figures").append(dt, dd);
}

// A figure in 6 significant digits, as the programs' summaries write them.
function fmt(v, unit = "") {
  if (!Number.isFinite(v)) return String(v);
  const a = Math.abs(v);
  const text = a !== 0 && (a < 1e-4 || a >= 1e6) ? v.toExponential(5).replace(/\.?0+e/, "e") : String(Number(v.toPrecision(6)));
  return unit ? `${text} ${unit}` : text;
}

function chartSize(figureId) {
  const chart = document.querySelector(`#${figureId} .chart`);
  const width = Math.max(260, Math.floor(chart.getBoundingClientRect().width));
  return { chart, width, height: Math.round(Math.min(300, Math.max(200, width * 0.5))) };
}

function makePlot(name, figureId, options, data) {
  if (plots[name]) plots[name].destroy();
  const { chart, width, height } = chartSize(figureId);
  chart.replaceChildren();
  chart.classList.remove("empty", "stale");
  plots[name] = new uPlot({ width, height, ...options }, data, chart);
}

// A tick's number in at most 3 significant digits: "0.001", "1e-7", "10000".
function tickText(v) {
  if (v === null || v === undefined) return "";
  const a = Math.abs(v);
  if (a !== 0 && (a < 1e-3 || a >= 1e6)) return v.toExponential(a === 10 ** Math.round(Math.log10(a)) ? 0 : 1).replace("e+", "e");
  return String(Number(v.toPrecision(3)));
}

function axis(label, extra = {}) {
  return { label, labelSize: 20, size: 60, values: (u, splits) => splits.map(tickText), ...extra };
}

// A log axis labels at most about 6 of its decades.
function logAxis(label, extra = {}) {
  return axis(label, {
    values: (u, splits) => {
      const decade = (v) => v > 0 && Math.abs(Math.log10(v) - Math.round(Math.log10(v))) < 1e-9;
      const step = Math.max(1, Math.ceil(splits.filter(decade).length / 5));
      return splits.map((v) => (decade(v) && Math.round(Math.log10(v)) % step === 0 ? tickText(v) : ""));
    },
    ...extra,
  });
}

// Vertical marks at the contacts and apexes, drawn over the error plot.
function eventMarks(contacts, apexes) {
  return {
    hooks: {
      draw: [
        (u) => {
          const { ctx } = u;
          const top = u.bbox.top, bottom = u.bbox.top + u.bbox.height;
          ctx.save();
          ctx.lineWidth = 1.5 * devicePixelRatio;
          for (const [times, colour, dash] of [[contacts, "#c00000", []], [apexes, "#0050c0", [6, 4]]]) {
            ctx.strokeStyle = colour;
            ctx.setLineDash(dash.map((d) => d * devicePixelRatio));
            for (const t of times) {
              const x = u.valToPos(t, "x", true);
              if (x < u.bbox.left || x > u.bbox.left + u.bbox.width) continue;
              ctx.beginPath();
              ctx.moveTo(x, top);
              ctx.lineTo(x, bottom);
              ctx.stroke();
            }
          }
          ctx.restore();
        },
      ],
    },
  };
}

function draw(result) {
  const c = result.columns;
  const n = c.t.length;
  const error = new Float64Array(n);
  let largest = 0, largestAt = 0;
  for (let i = 0; i < n; ++i) {
    const e = c.y[i] - c.y_exact[i];
    error[i] = Math.abs(e);
    if (error[i] > largest) {
      largest = error[i];
      largestAt = c.t[i];
    }
  }
  const logError = error.map((e) => (e > 0 ? e : NaN));
  const { width } = chartSize("plot-height");
  const keep = reducedIndices(c.t, [c.y, c.y_exact, logError, c.residual], width);
  const t = pick(c.t, keep);
  const x = { time: false };
  const legend = { live: false };

  makePlot("height", "plot-height", {
    scales: { x },
    legend,
    axes: [axis("t (s)"), axis("height (m)")],
    series: [{}, { label: "y, the scheme", stroke: "#1f5fbf", width: 2 }, { label: "y_exact", stroke: "#d06000", width: 1.5, dash: [6, 4] }],
  }, [t, pick(c.y, keep), pick(c.y_exact, keep)]);

  makePlot("error", "plot-error", {
    scales: { x, y: { distr: 3 } },
    legend,
    axes: [axis("t (s)"), logAxis("|y − y_exact| (m)", { size: 70 })],
    series: [{}, { label: "|y − y_exact|", stroke: "#333", width: 1.5 }],
    plugins: [eventMarks(result.contacts, result.apexes)],
  }, [t, pick(logError, keep)]);

  const stepFigure = $("plot-step");
  if (result.adaptive && !("every" in (current?.inputs ?? {}))) {
    stepFigure.classList.remove("hidden");
    const steps = new Float64Array(Math.max(0, n - 1));
    const times = c.t.subarray(1);
    for (let i = 1; i < n; ++i) steps[i - 1] = c.t[i] - c.t[i - 1];
    const positive = steps.map((s) => (s > 0 ? s : NaN));
    const k = reducedIndices(times, [positive], width);
    makePlot("step", "plot-step", {
      scales: { x, y: { distr: 3 } },
      legend,
      axes: [axis("t (s)"), logAxis("step (s)", { size: 70 })],
      series: [{}, { label: "t[i] − t[i−1]", stroke: "#6a3d9a", width: 1.5, points: { show: n < 400 } }],
    }, [pick(times, k), pick(positive, k)]);
  } else {
    if (plots.step) {
      plots.step.destroy();
      delete plots.step;
    }
    stepFigure.classList.add("hidden");
  }

  makePlot("residual", "plot-residual", {
    scales: { x },
    legend,
    axes: [axis("t (s)"), axis("residual (1)", { size: 80 })],
    series: [{}, { label: "(E + W − E₀) / E₀", stroke: "#2a7f2a", width: 1.5 }],
  }, [t, pick(c.residual, keep)]);

  drawWork(result, largest);

  const figures = $("figures");
  figures.replaceChildren();
  const last = n - 1;
  addFigure("scheme", `${result.scheme}, ${result.bounce}` + (result.adaptive ? `, rtol ${result.rtol}, atol ${result.atol}` : `, dt ${result.dt} s`));
  addFigure("rows", `${n}, to t = ${fmt(c.t[last], "s")}`);
  addFigure("error at the last row", `${fmt(c.y[last] - c.y_exact[last], "m")} at t = ${fmt(c.t[last], "s")}`);
  addFigure("largest error", `${fmt(largest, "m")} at t = ${fmt(largestAt, "s")}`);
  addFigure("evaluations", String(result.evaluations));
  if (result.adaptive) addFigure("steps accepted / rejected", `${result.accepted} / ${result.rejected}`);
  addFigure("contacts", `${result.contacts.length}` + (result.contacts.length ? `, the first at t = ${fmt(result.contacts[0], "s")}` : ""));
  addFigure("apexes located", String(result.apexes.length));
  addFigure("mass m", fmt(result.m, "kg"));
  addFigure("cross-section A", fmt(result.A, "m^2"));
  addFigure("drag factor k", fmt(result.k, "1/m"));
  addFigure("terminal speed v_term", fmt(result.v_term, "m/s"));
  if (result.end_text) addFigure("the run ended", result.end_text);
}

// The study's ladders as lines of evaluations against the largest error, the run as a
// ring. uPlot draws series on one x: the union of the evaluations, gaps spanned.
function drawWork(result, largest) {
  if (!study) return;
  if (largest === undefined) {
    largest = 0;
    const c = result.columns;
    for (let i = 0; i < c.t.length; ++i) largest = Math.max(largest, Math.abs(c.y[i] - c.y_exact[i]));
  }
  const d = study.data;
  const ladders = new Map();
  for (let i = 0; i < d.scheme.length; ++i) {
    const key = `${d.scheme[i]} ${d.bounce[i]}`;
    if (!ladders.has(key)) ladders.set(key, []);
    const e = Math.abs(d.err_y_max[i]);
    if (e > 0) ladders.get(key).push([d.evaluations[i], e]);
  }
  const xs = [...new Set([...[...ladders.values()].flat().map((p) => p[0]), result.evaluations])].sort((a, b) => a - b);
  const at = new Map(xs.map((v, i) => [v, i]));
  const data = [xs];
  const series = [{}];
  const colours = ["#1f77b4", "#ff7f0e", "#2ca02c", "#d62728", "#9467bd", "#8c564b"];
  const schemeIndex = (name) => tables.schemes.findIndex((s) => s.name === name);
  for (const [key, points] of ladders) {
    const ys = new Array(xs.length).fill(null);
    for (const [x, y] of points) ys[at.get(x)] = y;
    data.push(ys);
    const [name, bounce] = key.split(" ");
    series.push({ label: key, stroke: colours[schemeIndex(name) % colours.length], width: 1.2, dash: bounce === "mirror" || bounce === "dense" ? [] : [4, 3], spanGaps: true, points: { show: true, size: 4 } });
  }
  const mine = new Array(xs.length).fill(null);
  if (largest > 0) mine[at.get(result.evaluations)] = largest;
  data.push(mine);
  series.push({ label: "this run", stroke: "#000", width: 0, points: { show: true, size: 14, width: 2.5, stroke: "#000", fill: "transparent" } });
  makePlot("work", "plot-work", {
    scales: { x: { time: false, distr: 3 }, y: { distr: 3 } },
    legend: { live: false },
    axes: [logAxis("evaluations of the drag law"), logAxis("max |y − y_exact| (m)", { size: 70 })],
    series,
  }, data);
}

// ---- the file ------------------------------------------------------------------------

let pendingDownload = 0;
function download() {
  if (!current) return;
  pendingDownload = nextId++;
  $("run-status").textContent = "Writing the file…";
  worker.postMessage({ type: "csv", id: pendingDownload, inputs: current.inputs });
}

function saveCsv(result) {
  pendingDownload = 0;
  if (result.refusal) return;
  const url = URL.createObjectURL(new Blob([result.csv], { type: "text/csv" }));
  const a = document.createElement("a");
  a.href = url;
  a.download = "trajectory.csv";
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
  $("run-status").textContent = "The file trajectory.csv was written, as balldrop-schemes --out writes it.";
}

// For scripts and tests: the run drawn, with its full doubles.
window.balldrop = { current: () => current, study: () => study };

let resizeTimer = 0;
addEventListener("resize", () => {
  clearTimeout(resizeTimer);
  resizeTimer = setTimeout(() => current && draw(current.result), 200);
});

startWorker();
