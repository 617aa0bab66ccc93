// The composer's open menus: one chunk, loaded once the page is idle or when a trigger is
// hovered or focused. Each panel is mounted per opening.
import { useId, useState, type KeyboardEvent } from 'react';
import type { Agent, Skill } from '../../api';
import { CatalogIcon, Icon, useMountedMenuPanel, type MenuTrigger } from '../../kit';
import type { ChatAddMenuProps } from './ChatAddMenu';
import type { ChatComposerConfigProps } from './ChatComposerConfig';
import { connectorName, filterAgents, filterConnectors, filterSkills } from './menuRules';
import { nextOptionIndex, type ModelMenuProps } from './ModelMenu';

type Anchor = Pick<MenuTrigger, 'close' | 'triggerRef' | 'wrapperRef'>;

export type ChatAddPanelProps = ChatAddMenuProps & { menu: Anchor };

type Tab = 'skill' | 'agent' | 'connectors';
const TABS: { id: Tab; label: string; kind: string }[] = [
  { id: 'skill', label: 'Skills', kind: 'skills' },
  { id: 'agent', label: 'Agents', kind: 'agents' },
  { id: 'connectors', label: 'Connectors', kind: 'connectors' },
];

/** The open "+" menu, mounted per opening: each visit starts on Skills with no filter. */
export function ChatAddPanel(props: ChatAddPanelProps) {
  const { skills, agents, connectors = [], dropUp, menu } = props;
  const { close } = menu;
  const [tab, setTab] = useState<Tab>('skill');
  const [filter, setFilter] = useState('');
  const popoverRef = useMountedMenuPanel(menu, {
    preferPlacement: dropUp ? 'up' : 'down',
    preferAlign: 'start',
  });
  const kind = TABS.find((t) => t.id === tab)!.kind;

  const catalogRows = (
    rows: (Skill | Agent)[],
    selected: string[] | undefined,
    onToggle: ((id: string) => void) | undefined,
  ) =>
    rows.length === 0 ? (
      <p className="addmenu__empty">No matches.</p>
    ) : (
      <div className="addmenu__list" role="listbox" aria-label={kind} aria-multiselectable="true">
        {rows.map((r) => {
          const on = (selected ?? []).includes(r.id);
          return (
            <button
              key={r.id}
              type="button"
              role="option"
              aria-selected={on}
              className={`addmenu__row${on ? ' is-on' : ''}`}
              onClick={() => onToggle?.(r.id)}
            >
              <CatalogIcon emoji={r.icon} />
              <span className="addmenu__text">
                <span className="addmenu__title">{r.title}</span>
                <span className="addmenu__desc">{r.description}</span>
              </span>
              {on && <Icon name="check" size={14} />}
            </button>
          );
        })}
      </div>
    );

  const connectorRows = () => {
    const rows = filterConnectors(connectors, filter);
    if (rows.length === 0) return <li className="addmenu__empty">No connectors configured.</li>;
    return rows.map((c) => {
      const on = (props.selectedConnectorIds ?? []).includes(c.id);
      return (
        <li key={c.id}>
          <button
            type="button"
            className={`addmenu__row${on ? ' is-on' : ''}`}
            aria-pressed={on}
            onClick={() => props.onToggleConnector?.(c.id)}
          >
            <Icon name="plug" size={14} />
            <span className="addmenu__text">
              <span className="addmenu__title">{connectorName(c)}</span>
              <span className="addmenu__desc">
                {c.kind}
                {c.type ? ` · ${c.type}` : ''}
              </span>
            </span>
            <span className="chip chip--status">
              {c.ready ? 'ready' : c.reason || 'not connected'}
            </span>
            {on && <Icon name="check" size={14} />}
          </button>
        </li>
      );
    });
  };

  return (
    <div ref={popoverRef} className="popover addmenu__panel" role="dialog" aria-label="Add to chat">
      <button
        type="button"
        className="addmenu__attach"
        onClick={() => {
          props.onAttachFile();
          close();
        }}
      >
        <Icon name="attach" size={14} /> Attach file…
      </button>
      <div className="addmenu__tabs" role="tablist" aria-label="Kind">
        {TABS.map((t) => (
          <button
            key={t.id}
            type="button"
            role="tab"
            aria-selected={tab === t.id}
            className={`addmenu__tab${tab === t.id ? ' is-on' : ''}`}
            onClick={() => setTab(t.id)}
          >
            {t.label}
          </button>
        ))}
      </div>
      <input
        className="addmenu__filter"
        type="text"
        placeholder={`Filter ${kind}…`}
        aria-label={`Filter ${kind}`}
        value={filter}
        onChange={(e) => setFilter(e.target.value)}
      />
      {tab === 'connectors' ? (
        <ul className="addmenu__list">{connectorRows()}</ul>
      ) : tab === 'skill' ? (
        catalogRows(filterSkills(skills, filter), props.selectedSkillIds, props.onToggleSkill)
      ) : (
        catalogRows(filterAgents(agents, filter), props.selectedAgentIds, props.onToggleAgent)
      )}
      <button type="button" className="btn addmenu__done" onClick={close}>
        Done
      </button>
    </div>
  );
}

export type ModelMenuPanelProps = Pick<ModelMenuProps, 'value' | 'groups' | 'onChange'> & {
  preferPlacement: 'up' | 'down';
  menu: Anchor;
};

/** The open model list. */
export function ModelMenuPanel({
  value,
  groups,
  onChange,
  preferPlacement,
  menu,
}: ModelMenuPanelProps) {
  const popoverRef = useMountedMenuPanel(menu, { preferPlacement, preferAlign: 'end' });

  const onKeyDown = (e: KeyboardEvent) => {
    const opts = [
      ...(popoverRef.current?.querySelectorAll<HTMLButtonElement>('[data-model-option]') ?? []),
    ];
    const current = opts.indexOf(document.activeElement as HTMLButtonElement);
    const next = nextOptionIndex(current, opts.length, e.key);
    if (next === null) return;
    e.preventDefault();
    opts[next]?.focus();
  };

  return (
    <div
      ref={popoverRef}
      className="popover modelmenu__panel"
      role="listbox"
      aria-label="Chat model"
      onKeyDown={onKeyDown}
    >
      {groups.map((g) => (
        <div key={g.label} role="group" aria-label={g.label} className="modelmenu__group">
          <div className="modelmenu__heading" aria-hidden="true">
            {g.label}
          </div>
          {g.options.map((o) => {
            const on = o.value === value;
            return (
              <button
                key={o.value}
                type="button"
                role="option"
                aria-selected={on}
                data-model-option=""
                className={`modelmenu__option${on ? ' is-on' : ''}`}
                onClick={() => {
                  onChange(o.value);
                  menu.close();
                }}
              >
                <span>{o.label}</span>
                {on && <Icon name="check" size={12} />}
              </button>
            );
          })}
        </div>
      ))}
    </div>
  );
}

export type RunOptionsPanelProps = ChatComposerConfigProps & { menu: Anchor };

/** The open run options: automatic skill selection, plan mode and web search. */
export function RunOptionsPanel({ menu, ...p }: RunOptionsPanelProps) {
  const popoverRef = useMountedMenuPanel(menu, {
    preferPlacement: p.dropUp ? 'up' : 'down',
    preferAlign: 'start',
  });
  const ids = useId();
  const rows = [
    {
      key: 'auto',
      label: 'Auto-select skill',
      desc: 'Pick a matching skill automatically when you send a message without one attached.',
      checked: p.autoSkillEnabled,
      onChange: p.onToggleAutoSkill,
      disabled: false,
    },
    {
      key: 'plan',
      label: 'Plan mode',
      desc: 'Research read-only and propose a plan for your approval before the assistant acts.',
      checked: p.planMode,
      onChange: p.onTogglePlanMode,
      disabled: false,
    },
    {
      key: 'web',
      label: 'Web search',
      desc: p.webSearchAvailable
        ? 'Let the assistant search the public web and cite sources for external facts.'
        : 'Configure a search provider in Settings to enable web search.',
      checked: !!p.webSearch,
      onChange: (on: boolean) => p.onToggleWebSearch?.(on),
      disabled: !p.webSearchAvailable,
    },
  ];
  return (
    <div ref={popoverRef} className="popover runopts__panel" role="dialog" aria-label="Run options">
      {rows.map((r) => (
        <label key={r.key} className={`runopts__row${r.disabled ? ' is-disabled' : ''}`}>
          <input
            type="checkbox"
            checked={r.checked}
            disabled={r.disabled}
            aria-describedby={`${ids}-${r.key}`}
            onChange={(e) => r.onChange(e.target.checked)}
          />
          <span className="runopts__text">
            <span className="runopts__label">{r.label}</span>
            <span className="runopts__desc" id={`${ids}-${r.key}`}>
              {r.desc}
            </span>
          </span>
        </label>
      ))}
    </div>
  );
}
