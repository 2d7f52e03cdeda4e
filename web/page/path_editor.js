// Drawing and editing the mask path on an SVG layer over the picture, in image pixels: a click
// adds a corner vertex at the end, a press and drag adds one and pulls out its handles; vertices
// and handles drag; the selected vertex can be deleted. The path's ends are named as the
// controls name them (Start Blur applies at the start: the path's last point with Reverse off,
// its first with Reverse on), and arrows show the way the path runs.
import { Corner, MaskPath } from './path_model.js';

const SVG = 'http://www.w3.org/2000/svg';

function Element(name, attributes = {}) {
  const element = document.createElementNS(SVG, name);
  for (const [key, value] of Object.entries(attributes)) element.setAttribute(key, value);
  return element;
}

export class PathEditor {
  // `onChange(path)` after every edit, drags included.
  constructor(svg, onChange) {
    this.svg = svg;
    this.onChange = onChange;
    this.path = new MaskPath();
    this.selected = -1;
    this.drag = null;
    this.reversed = false;  // the Reverse control
    this.background = Element('rect', { class: 'hit', x: 0, y: 0, width: 1, height: 1 });
    this.layer = Element('g');
    svg.append(this.background, this.layer);
    svg.addEventListener('pointerdown', (e) => this.pointerDown(e));
    svg.addEventListener('pointermove', (e) => this.pointerMove(e));
    svg.addEventListener('pointerup', (e) => this.pointerUp(e));
    svg.addEventListener('pointercancel', (e) => this.pointerUp(e));
  }

  setSize(width, height) {
    this.width = width;
    this.height = height;
    this.svg.setAttribute('viewBox', `0 0 ${width} ${height}`);
    this.background.setAttribute('width', width);
    this.background.setAttribute('height', height);
    this.draw();
  }

  setPath(path) {
    this.path = path;
    this.selected = -1;
    this.changed();
  }

  // The image pixel under a pointer event.
  point(event) {
    const matrix = this.svg.getScreenCTM().inverse();
    const p = new DOMPoint(event.clientX, event.clientY).matrixTransform(matrix);
    return [p.x, p.y];
  }

  // Screen pixels per image pixel, for sizes that should look the same at every zoom.
  scale() {
    const m = this.svg.getScreenCTM();
    return m ? Math.hypot(m.a, m.b) : 1;
  }

  pointerDown(event) {
    if (event.button !== 0) return;
    const target = event.target;
    const [x, y] = this.point(event);
    const index = Number(target.dataset.vertex);
    if (target.dataset.part === 'vertex') {
      this.selected = index;
      this.drag = { kind: 'vertex', index, from: [x, y], start: { ...this.path.vertices[index] } };
    } else if (target.dataset.part === 'in' || target.dataset.part === 'out') {
      this.selected = index;
      this.drag = { kind: target.dataset.part, index };
    } else {
      // A new vertex at the end; dragging pulls its outgoing handle, the incoming one mirrors it.
      this.path.vertices.push(Corner(x, y));
      this.selected = this.path.vertices.length - 1;
      this.drag = { kind: 'new', index: this.selected, from: [x, y], screen: [event.clientX, event.clientY] };
    }
    this.svg.setPointerCapture(event.pointerId);
    event.preventDefault();
    this.changed();
  }

  pointerMove(event) {
    if (!this.drag) return;
    const [x, y] = this.point(event);
    const d = this.drag;
    const v = this.path.vertices[d.index];
    if (d.kind === 'vertex') {
      const dx = x - d.from[0], dy = y - d.from[1];
      const s = d.start;
      Object.assign(v, { x: s.x + dx, y: s.y + dy, inX: s.inX + dx, inY: s.inY + dy, outX: s.outX + dx, outY: s.outY + dy });
    } else if (d.kind === 'in') {
      Object.assign(v, { inX: x, inY: y });
    } else if (d.kind === 'out') {
      Object.assign(v, { outX: x, outY: y });
    } else if (d.kind === 'new') {
      // Short wiggles of a click keep a corner.
      if (Math.hypot(event.clientX - d.screen[0], event.clientY - d.screen[1]) < 3) return;
      Object.assign(v, { outX: x, outY: y, inX: 2 * v.x - x, inY: 2 * v.y - y });
    }
    this.changed();
  }

  pointerUp(event) {
    if (!this.drag) return;
    this.drag = null;
    if (this.svg.hasPointerCapture(event.pointerId)) this.svg.releasePointerCapture(event.pointerId);
    this.changed();
  }

  deleteSelected() {
    if (this.selected < 0) return;
    this.path.vertices.splice(this.selected, 1);
    this.selected = Math.min(this.selected, this.path.vertices.length - 1);
    this.changed();
  }

  reverse() {
    const n = this.path.vertices.length;
    this.path = this.path.reversed();
    if (this.selected >= 0) this.selected = n - 1 - this.selected;
    this.changed();
  }

  // Follows the Reverse control, which exchanges the ends the controls call start and end.
  setReversed(reversed) {
    if (this.reversed === reversed) return;
    this.reversed = reversed;
    this.draw();
  }

  setClosed(closed) {
    this.path.closed = closed;
    this.changed();
  }

  clear() {
    this.setPath(new MaskPath([], this.path.closed));
  }

  changed() {
    this.draw();
    this.onChange(this.path);
  }

  draw() {
    const s = 1 / this.scale();
    const vertices = this.path.vertices;
    const parts = [];
    const d = this.path.toPathData();
    if (d) {
      parts.push(Element('path', { class: 'path-shadow', d, 'stroke-width': 4 * s }));
      parts.push(Element('path', { class: 'path-line', d, 'stroke-width': 1.5 * s }));
    }
    // Arrows at the middle of each segment, pointing the way the path runs.
    for (const { x, y, tangent } of this.path.segmentMidpoints()) {
      const angle = (Math.atan2(tangent[1], tangent[0]) * 180) / Math.PI;
      const size = 7 * s;
      parts.push(Element('path', {
        class: 'arrow', d: `M ${-size} ${-size * 0.6} L ${size * 0.6} 0 L ${-size} ${size * 0.6} Z`,
        transform: `translate(${x} ${y}) rotate(${angle})`,
      }));
    }
    vertices.forEach((v, i) => {
      for (const side of ['in', 'out']) {
        const hx = v[`${side}X`], hy = v[`${side}Y`];
        if (hx === v.x && hy === v.y) continue;
        parts.push(Element('line', { class: 'handle-line', x1: v.x, y1: v.y, x2: hx, y2: hy, 'stroke-width': s }));
        parts.push(Element('circle', {
          class: 'handle', cx: hx, cy: hy, r: 4 * s, 'stroke-width': s, 'data-part': side, 'data-vertex': i,
        }));
      }
    });
    // The engine's list runs from vertex 0 to the last (back to vertex 0 when closed).
    const first = 0, last = this.path.closed ? 0 : vertices.length - 1;
    const start = this.reversed ? first : last, end = this.reversed ? last : first;
    vertices.forEach((v, i) => {
      const classes = ['vertex'];
      if (i === start && vertices.length > 1) classes.push('start');
      if (i === this.selected) classes.push('selected');
      parts.push(Element('rect', {
        class: classes.join(' '), x: v.x - 5 * s, y: v.y - 5 * s, width: 10 * s, height: 10 * s,
        'stroke-width': 1.5 * s, 'data-part': 'vertex', 'data-vertex': i,
      }));
    });
    const Label = (i, text, kind) => {
      const label = Element('text', { class: `${kind}-label`, x: vertices[i].x + 9 * s, y: vertices[i].y - 9 * s, 'font-size': 13 * s });
      label.textContent = text;
      parts.push(label);
    };
    if (vertices.length > 1 && start === end) Label(start, 'start and end', 'start');
    else if (vertices.length > 1) {
      Label(start, 'start', 'start');
      Label(end, 'end', 'end');
    }
    this.layer.replaceChildren(...parts);
  }
}
