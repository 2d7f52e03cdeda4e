// The effect's controls, built from the module's control table (names, ranges, defaults,
// precision, units and the renderer's option spelling) and read back as one value per parameter
// index for the engine's settings mapping. Nothing here knows a control by name.

export class ControlPanel {
  // `table`: the module's declared controls (see web/wasm/declared_controls.h); `onChange` is
  // called after every change.
  constructor(container, table, onChange) {
    this.table = table;
    this.onChange = onChange;
    this.inputs = new Map();  // index -> {control, read, write}
    container.replaceChildren(...table.map((control) => this.row(control)));
  }

  row(control) {
    const row = document.createElement('div');
    row.className = 'control';
    row.dataset.control = control.name;
    const label = document.createElement('label');
    label.textContent = control.name;
    if (control.unit) label.title = control.unit;
    const reset = document.createElement('button');
    reset.type = 'button';
    reset.className = 'reset';
    reset.title = `Reset ${control.name} to ${this.describeDefault(control)}`;
    reset.setAttribute('aria-label', reset.title);
    reset.textContent = '↺';

    if (control.type === 'checkbox') {
      const box = document.createElement('input');
      box.type = 'checkbox';
      box.checked = control.default;
      box.id = label.htmlFor = `control-${control.index}`;
      box.addEventListener('change', () => this.onChange());
      reset.addEventListener('click', () => {
        box.checked = control.default;
        this.onChange();
      });
      this.inputs.set(control.index, { control, read: () => (box.checked ? 1 : 0), write: (v) => (box.checked = !!v) });
      row.append(box, label, reset);
      return row;
    }

    const step = control.type === 'integer' ? 1 : 10 ** -control.precision;
    const slider = document.createElement('input');
    slider.type = 'range';
    const number = document.createElement('input');
    number.type = 'number';
    for (const input of [slider, number]) {
      Object.assign(input, { min: control.min, max: control.max, step, value: control.default });
    }
    number.id = label.htmlFor = `control-${control.index}`;
    const range = document.createElement('span');
    range.className = 'range';
    range.textContent = `${control.min}–${control.max}`;
    // The number box takes typed values; out of range ones are held to the range on leaving it.
    slider.addEventListener('input', () => {
      number.value = slider.value;
      this.onChange();
    });
    number.addEventListener('input', () => {
      if (number.value === '' || !number.checkValidity()) return;
      slider.value = number.value;
      this.onChange();
    });
    number.addEventListener('change', () => {
      const v = this.clamp(control, Number(number.value));
      if (number.value !== '' && Number(number.value) === v) return;  // the input event rendered it
      number.value = slider.value = v;
      this.onChange();
    });
    reset.addEventListener('click', () => {
      number.value = slider.value = control.default;
      this.onChange();
    });
    this.inputs.set(control.index, {
      control,
      read: () => this.clamp(control, Number(number.value)),
      write: (v) => (number.value = slider.value = this.clamp(control, v)),
    });
    const top = document.createElement('div');
    top.className = 'control-top';
    top.append(label, range, number, reset);
    row.append(top, slider);
    return row;
  }

  // Sets several controls at once ({index: value}; every other control to its default when
  // `others` is 'default') and calls `onChange` once.
  set(values, others = 'keep') {
    for (const [index, { control, write }] of this.inputs) {
      if (index in values) write(values[index]);
      else if (others === 'default') write(control.default);
    }
    this.onChange();
  }

  // The value of the control at parameter `index`.
  value(index) {
    return this.inputs.get(index)?.read();
  }

  clamp(control, value) {
    if (!Number.isFinite(value)) return control.default;
    const v = Math.min(control.max, Math.max(control.min, value));
    return control.type === 'integer' ? Math.round(v) : v;
  }

  describeDefault(control) {
    return control.type === 'checkbox' ? (control.default ? 'on' : 'off') : String(control.default);
  }

  // One value per parameter index (NaN where there is no control: the layer and the mask).
  values() {
    const count = Math.max(...this.table.map((c) => c.index)) + 1;
    const values = new Float64Array(count).fill(NaN);
    for (const [index, { read }] of this.inputs) values[index] = read();
    return values;
  }

  // The renderer's options for every control away from its default, spelt as the module's table
  // spells them ("Start Fall Off" is --start-fall-off VALUE); a checkbox that is on by default takes on|off, one that is off by
  // default is a plain flag.
  commandLineOptions() {
    const options = [];
    for (const { control, read } of this.inputs.values()) {
      const value = read();
      const isDefault = control.type === 'checkbox' ? !!value === control.default : value === control.default;
      if (isDefault) continue;
      const flag = '--' + control.option;
      if (control.type !== 'checkbox') options.push(flag, String(value));
      else if (control.default) options.push(flag, value ? 'on' : 'off');
      else options.push(flag);
    }
    return options;
  }
}
