// The playground page: the picture, the path editor and the controls, tied to the render worker.
// Every change asks for a new render; the newest one wins and the last good result stays on
// screen until a newer one is ready or something fails.
import { ControlPanel } from './controls.js';
import { MaskPath, ParseJsonPath } from './path_model.js';
import { PathEditor } from './path_editor.js';
import { EncodePng } from './png_file.js';
import { CancelledRender, RenderClient } from './render_client.js';

const $ = (id) => document.getElementById(id);

const state = {
  image: null,       // {name, width, height, rgba}: straight RGBA as decoded
  result: null,      // {rgba, field, width, height}: the last good render, from the engine's buffer
  generation: 0,     // of the newest render asked for
  pendingFrame: 0,
  rendering: false,  // a render asked for has not yet ended
  previous: null,    // {image, result, path} until a newly opened picture has rendered once
};

const client = new RenderClient(new URL('./smeartrace_playground.wasm', import.meta.url));
let controls = null;
const editor = new PathEditor($('editor'), () => {
  $('closed').checked = editor.path.closed;
  ScheduleRender();
});

function ShowMessage(text) {
  $('message').textContent = text;
  $('message').hidden = !text;
}

function SetStatus(text, progress = null) {
  $('status-text').textContent = text;
  if (progress !== null) $('progress').value = progress;
}

// ---- Pictures -------------------------------------------------------------------------------

function Draw() {
  const image = state.image;
  if (!image) return;
  const showAfter = document.querySelector('input[name="view"]:checked').value === 'after';
  const canvas = $('picture');
  const context = canvas.getContext('2d');
  const source = showAfter && state.result ? state.result.rgba : image.rgba;
  context.putImageData(new ImageData(new Uint8ClampedArray(source.buffer, source.byteOffset, source.byteLength),
    image.width, image.height), 0, 0);
  const field = $('field');
  const fieldPixels = state.result?.field;
  field.hidden = !($('show-field').checked && fieldPixels);
  if (!field.hidden) {
    field.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(fieldPixels), image.width, image.height), 0, 0);
  }
}

function ShowImage(image, result) {
  state.image = image;
  state.result = result;
  for (const canvas of [$('picture'), $('field')]) {
    canvas.width = image.width;
    canvas.height = image.height;
  }
  editor.setSize(image.width, image.height);
}

function SetImage(image, path) {
  if (state.image && !state.previous) state.previous = { image: state.image, result: state.result, path: editor.path };
  ShowImage(image, null);
  editor.setPath(path);
  UpdateCommand();
  Draw();
}

// Back to the picture, path and result from before a picture the engine had no memory for.
function RestorePrevious() {
  const { image, result, path } = state.previous;
  state.previous = null;
  ShowImage(image, result);
  editor.path = path;
  editor.draw();
  $('closed').checked = path.closed;
  UpdateCommand();
  Draw();
}

// Straight RGBA of an image file, as the browser decodes it. Throws an Error with the message
// the page shows.
async function DecodeImage(file) {
  let bitmap;
  try {
    bitmap = await createImageBitmap(file, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
  } catch {
    throw new Error(`${file.name} is not an image this browser can open (PNG, JPEG or WebP).`);
  }
  const { width, height } = bitmap;
  try {
    const canvas = new OffscreenCanvas(width, height);
    const context = canvas.getContext('2d', { willReadFrequently: true });
    context.drawImage(bitmap, 0, 0);
    const rgba = new Uint8Array(context.getImageData(0, 0, width, height).data.buffer);
    if (rgba.length !== width * height * 4) throw new RangeError();
    return { name: file.name, width, height, rgba };
  } catch {
    throw new Error(`${file.name} (${width} x ${height} pixels) is too large for this browser's memory.`);
  } finally {
    bitmap.close();
  }
}

async function OpenImage(file) {
  try {
    const image = await DecodeImage(file);
    ShowMessage('');
    SetImage(image, new MaskPath());
  } catch (e) {
    ShowMessage(e.message);  // the picture and the last good result stay
  }
}

async function OpenPath(file) {
  try {
    const path = ParseJsonPath(await file.text());
    ShowMessage('');
    editor.setPath(path);
  } catch (e) {
    ShowMessage(`${file.name}: ${e.message}.`);
  }
}

// ---- Rendering ------------------------------------------------------------------------------

function ScheduleRender() {
  UpdateCommand();
  if (state.pendingFrame || !state.image || !controls) return;
  // Changes within one frame (a drag, a slider) make one render.
  state.pendingFrame = requestAnimationFrame(() => {
    state.pendingFrame = 0;
    Render();
  });
}

async function Render() {
  const image = state.image;
  const generation = ++state.generation;
  state.rendering = true;
  document.body.dataset.state = 'rendering';
  SetStatus('Rendering…', 0);
  const started = performance.now();
  try {
    const result = await client.request('render', {
      rgba: image.rgba, width: image.width, height: image.height,
      vertices: editor.path.engineArray(), values: controls.values(), field: $('show-field').checked,
    }, { onProgress: (p) => SetStatus(`Rendering… ${Math.round(p * 100)}%`, p) });
    if (generation !== state.generation || image !== state.image) return;
    state.result = { ...result, width: image.width, height: image.height };
    state.previous = null;
    ShowMessage('');
    const note = editor.path.segmentCount === 0 ? ' Draw a path: the picture passes through until it has a segment.' : '';
    SetStatus(`Rendered in ${Math.round(performance.now() - started)} ms.${note}`, 1);
    Draw();
    state.rendering = false;
    document.body.dataset.state = 'done';
  } catch (e) {
    if (e instanceof CancelledRender || generation !== state.generation) return;
    state.rendering = false;
    ShowMessage(e.outOfMemory
      ? `${image.name} (${image.width} x ${image.height} pixels) is too large for this browser's memory; the last good result is kept.`
      : `The render failed: ${e.message}`);
    if (e.outOfMemory && state.previous) RestorePrevious();
    SetStatus('Render failed.', 0);
    document.body.dataset.state = 'error';
  }
}

// ---- Files out ------------------------------------------------------------------------------

function Stem(name) {
  return name.replace(/\.[^.]*$/, '') || 'picture';
}

function Download(blob, name) {
  const url = URL.createObjectURL(blob);
  const a = Object.assign(document.createElement('a'), { href: url, download: name });
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

const PATH_FILE = 'smeartrace-path.json';

function Quote(word) {
  return /^[\w@%+=:,./-]+$/.test(word) ? word : `'${word.replace(/'/g, `'\\''`)}'`;
}

// The renderer's command for this picture, the exported .json path and these controls.
function UpdateCommand() {
  if (!state.image || !controls) return;
  const words = ['smeartrace', 'render', state.image.name, '-o', `${Stem(state.image.name)}-smeared.png`,
    '--path', PATH_FILE, ...controls.commandLineOptions()];
  $('command').value = words.map(Quote).join(' ');
}

// ---- Start ----------------------------------------------------------------------------------

function Wire() {
  $('open-image').addEventListener('change', (e) => e.target.files[0] && OpenImage(e.target.files[0]).then(() => (e.target.value = '')));
  $('open-path').addEventListener('change', (e) => e.target.files[0] && OpenPath(e.target.files[0]).then(() => (e.target.value = '')));
  $('demo').addEventListener('click', () => LoadDemo());
  $('reverse').addEventListener('click', () => editor.reverse());
  $('closed').addEventListener('change', (e) => editor.setClosed(e.target.checked));
  $('delete-vertex').addEventListener('click', () => editor.deleteSelected());
  $('clear-path').addEventListener('click', () => editor.clear());
  $('export-json').addEventListener('click', () => Download(new Blob([editor.path.toJson()], { type: 'application/json' }), PATH_FILE));
  $('export-svg').addEventListener('click', () => {
    const { width, height } = state.image;
    Download(new Blob([editor.path.toSvg(width, height)], { type: 'image/svg+xml' }), 'smeartrace-path.svg');
  });
  $('save-png').addEventListener('click', async () => {
    if (!state.result) return;
    const { rgba, width, height } = state.result;
    Download(await EncodePng(rgba, width, height), `${Stem(state.image.name)}-smeared.png`);
  });
  $('copy-command').addEventListener('click', () => navigator.clipboard?.writeText($('command').value).catch(() => {}));
  for (const radio of document.querySelectorAll('input[name="view"]')) radio.addEventListener('change', Draw);
  $('show-field').addEventListener('change', () => (state.result?.field ? Draw() : ScheduleRender()));
  document.addEventListener('keydown', (e) => {
    if ((e.key === 'Delete' || e.key === 'Backspace') && !(e.target instanceof HTMLInputElement)) {
      editor.deleteSelected();
      e.preventDefault();
    }
  });
  // Drop an image or a .json path anywhere.
  document.addEventListener('dragover', (e) => e.preventDefault());
  document.addEventListener('drop', (e) => {
    e.preventDefault();
    const file = e.dataTransfer?.files?.[0];
    if (!file) return;
    if (/\.json$/i.test(file.name)) OpenPath(file);
    else OpenImage(file);
  });
  new ResizeObserver(() => editor.draw()).observe($('stage'));
}

let demo = null;
let reverseControl = -1;

// Every control change: the editor names the path's ends after the Reverse control, then renders.
function ControlsChanged() {
  editor.setReversed(!!controls.value(reverseControl));
  ScheduleRender();
}

function LoadDemo() {
  ShowMessage('');
  SetImage({ name: 'before.png', width: demo.width, height: demo.height, rgba: demo.rgba },
    MaskPath.fromEngineArray(demo.path));
}

async function Start() {
  Wire();
  try {
    const described = await client.request('describe');
    demo = described.demo;
    reverseControl = described.reverseControl;
    controls = new ControlPanel($('controls'), described.controls, ControlsChanged);
    // The page opens as the renderer's demo renders; each reset, or Module defaults, gives the
    // module's own defaults.
    controls.set(demo.controls, 'default');
    $('demo-controls').addEventListener('click', () => controls.set(demo.controls, 'default'));
    $('module-defaults').addEventListener('click', () => controls.set({}, 'default'));
    LoadDemo();
  } catch (e) {
    ShowMessage(`The engine could not start: ${e.message}`);
    document.body.dataset.state = 'error';
  }
}

// For tests and the curious: the last good result exactly as the engine wrote it.
window.playground = {
  settled: () => !state.pendingFrame && !state.rendering,
  outputRgba: () => state.result?.rgba,
  fieldRgba: () => state.result?.field,
  imageRgba: () => state.image?.rgba,
  pathJson: () => editor.path.toJson(),
};

Start();
