import { useId, useMemo, useRef, type ReactNode } from 'react';
import { Overlay } from '../kit';
import { kindLabel } from './kinds';
import { validate, type Definition, type Node, type NodeConfig, type NodeID } from './model';
import { updateConfig } from './mutations';
import { MultiSelectField, type MultiSelectOption } from './MultiSelectField';

export interface FlowNodeCatalog {
  models?: MultiSelectOption[];
  skills?: MultiSelectOption[];
  agents?: MultiSelectOption[];
  dashboards?: MultiSelectOption[];
}

export interface FlowNodeDetailsProps {
  def: Definition;
  /** The node to show; none, or an id not in the definition, means closed. */
  nodeID?: NodeID | null;
  onClose: () => void;
  onChange: (next: Definition) => void;
  catalog?: FlowNodeCatalog;
}

/** The settings of one node in a side dialog; every change is applied at once. */
export function FlowNodeDetails({ def, nodeID, onClose, onChange, catalog }: FlowNodeDetailsProps) {
  const node = nodeID ? def.nodes.find((n) => n.id === nodeID) : undefined;
  if (!node) return null;
  // Keyed by the node, so the dialog takes the focus again when it starts to show another one.
  return (
    <DetailsDialog
      key={node.id}
      def={def}
      node={node}
      onClose={onClose}
      onChange={onChange}
      catalog={catalog}
    />
  );
}

function DetailsDialog({
  def,
  node,
  onClose,
  onChange,
  catalog,
}: Omit<FlowNodeDetailsProps, 'nodeID'> & { node: Node }) {
  const focusRef = useRef<HTMLDivElement>(null);
  const issues = useMemo(() => validate(def).filter((e) => e.nodeID === node.id), [def, node.id]);
  const set = (patch: Partial<NodeConfig>) => onChange(updateConfig(def, node.id, patch));
  const label = kindLabel(node.kind);

  return (
    <Overlay
      open
      onClose={onClose}
      label={`${label} ${node.id} details`}
      className="flow-details"
      backdropClassName="overlay-backdrop--right"
      initialFocus={focusRef}
    >
      <div ref={focusRef} tabIndex={-1} className="flow-details__inner">
        <div className="flow-details__head">
          <h2 className="flow-details__title">
            {label} <code>{node.id}</code>
          </h2>
          <button
            type="button"
            className="btn btn--ghost btn--icon"
            aria-label={`Close ${node.id} details`}
            onClick={onClose}
          >
            ×
          </button>
        </div>
        {issues.length > 0 && (
          <div className="flow-alert" role="alert">
            <ul role="list">
              {issues.map((e, i) => (
                <li key={i}>{e.message}</li>
              ))}
            </ul>
          </div>
        )}
        <div className="flow-details__fields">
          <KindFields node={node} set={set} catalog={catalog} />
        </div>
      </div>
    </Overlay>
  );
}

function str(v: unknown): string {
  return typeof v === 'string' ? v : '';
}

function strList(v: unknown): string[] {
  return Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : [];
}

function Field({ label, children }: { label: string; children: (id: string) => ReactNode }) {
  const id = useId();
  return (
    <div className="flow-field">
      <label htmlFor={id}>{label}</label>
      {children(id)}
    </div>
  );
}

function TextField(props: {
  label: string;
  value: unknown;
  placeholder?: string;
  onChange: (v: string) => void;
}) {
  return (
    <Field label={props.label}>
      {(id) => (
        <input
          id={id}
          className="flow-input"
          type="text"
          value={str(props.value)}
          placeholder={props.placeholder}
          onChange={(e) => props.onChange(e.target.value)}
        />
      )}
    </Field>
  );
}

function ChoiceField(props: {
  label: string;
  value: string;
  choices: { value: string; label: string }[];
  onChange: (v: string) => void;
}) {
  // A stored value the list does not offer is still shown, never silently replaced.
  const choices = props.choices.some((c) => c.value === props.value)
    ? props.choices
    : [...props.choices, { value: props.value, label: props.value }];
  return (
    <Field label={props.label}>
      {(id) => (
        <select
          id={id}
          className="flow-input"
          value={props.value}
          onChange={(e) => props.onChange(e.target.value)}
        >
          {choices.map((c) => (
            <option key={c.value} value={c.value}>
              {c.label}
            </option>
          ))}
        </select>
      )}
    </Field>
  );
}

function KindFields({
  node,
  set,
  catalog,
}: {
  node: Node;
  set: (patch: Partial<NodeConfig>) => void;
  catalog?: FlowNodeCatalog;
}) {
  const c = node.config;
  switch (node.kind) {
    case 'schedule-trigger':
      return (
        <>
          <TextField
            label="Cron (5-field)"
            value={c.cron}
            placeholder="0 9 * * *"
            onChange={(v) => set({ cron: v })}
          />
          <TextField
            label="Timezone"
            value={c.timezone}
            placeholder="UTC"
            onChange={(v) => set({ timezone: v })}
          />
        </>
      );
    case 'ai': {
      const models = catalog?.models ?? [];
      const skills = catalog?.skills ?? [];
      const agents = catalog?.agents ?? [];
      return (
        <>
          <Field label="Prompt objective">
            {(id) => (
              <textarea
                id={id}
                className="flow-input"
                rows={4}
                value={str(c.text)}
                onChange={(e) => set({ text: e.target.value })}
              />
            )}
          </Field>
          {models.length > 0 && (
            <ChoiceField
              label="Model"
              value={str(c.model)}
              choices={[
                { value: '', label: '(workspace default)' },
                ...models.map((m) => ({ value: m.id, label: m.label })),
              ]}
              onChange={(v) => set({ model: v })}
            />
          )}
          {skills.length > 0 && (
            <MultiSelectField
              label="Skills"
              options={skills}
              selected={strList(c.skillIDs)}
              onChange={(ids) => set({ skillIDs: ids })}
            />
          )}
          {agents.length > 0 && (
            <MultiSelectField
              label="Agents"
              options={agents}
              selected={strList(c.agentIDs)}
              onChange={(ids) => set({ agentIDs: ids })}
            />
          )}
        </>
      );
    }
    case 'landscape':
      return (
        <TextField
          label="Package scope"
          value={c.catalogID}
          placeholder="$ZDEMO"
          onChange={(v) => set({ catalogID: v })}
        />
      );
    case 'visualization': {
      const mode = str(c.vizMode) || 'generate';
      return (
        <>
          <ChoiceField
            label="Mode"
            value={mode}
            choices={[
              { value: 'generate', label: 'generate (fresh report)' },
              { value: 'embed', label: 'embed (saved dashboard)' },
            ]}
            onChange={(v) => set({ vizMode: v })}
          />
          {mode === 'embed' ? (
            <ChoiceField
              label="Dashboard"
              value={str(c.dashboardID)}
              choices={[
                { value: '', label: '(select a dashboard)' },
                ...(catalog?.dashboards ?? []).map((d) => ({ value: d.id, label: d.label })),
              ]}
              onChange={(v) => set({ dashboardID: v })}
            />
          ) : (
            <TextField
              label="Theme"
              value={c.theme}
              placeholder="tovi-light"
              onChange={(v) => set({ theme: v })}
            />
          )}
        </>
      );
    }
    default:
      return null;
  }
}
