import { useId, useState, type ReactNode } from 'react';
import type { Agent, PersonaSummary, Skill } from '../../api';
import { Drawer, Icon } from '../../kit';
import { Markdown } from '../markdown/Markdown';
import './fitgap.css';

export type DetailItem = Skill | Agent;

export interface DetailInspectorProps {
  item: DetailItem | null | undefined;
  kind: 'skill' | 'agent';
  active: boolean;
  persona?: PersonaSummary;
  onAction: () => void;
  onClose: () => void;
}

const text = (v: unknown): string => (typeof v === 'string' ? v : '');
const texts = (v: unknown): string[] =>
  Array.isArray(v) ? v.filter((x): x is string => typeof x === 'string') : [];

function Section({ title, children }: { title: string; children: ReactNode }) {
  const [open, setOpen] = useState(true);
  const id = useId();
  return (
    <section className="inspector__section">
      <h3>
        <button
          type="button"
          className="inspector__toggle"
          aria-expanded={open}
          aria-controls={id}
          onClick={() => setOpen(!open)}
        >
          <Icon name={open ? 'caret-down' : 'caret-right'} size={12} />
          {title}
        </button>
      </h3>
      {open && (
        <div id={id} className="inspector__section-body">
          {children}
        </div>
      )}
    </section>
  );
}

export function DetailInspector({
  item,
  kind,
  active,
  persona,
  onAction,
  onClose,
}: DetailInspectorProps) {
  const headingId = useId();
  if (!item) return null;
  const isAgent = kind === 'agent';
  const category = isAgent ? text(item.category) : text(item.domain);
  const personaId = text(item.persona);
  const longForm = isAgent ? text(item.instructions) : text(item.systemPrompt);
  const starters = texts(item.starters);
  const bundled = texts(item.skills);
  const status = active ? (isAgent ? 'Active' : 'Added') : 'Available';
  return (
    <Drawer
      open
      onClose={onClose}
      labelledBy={headingId}
      closeLabel={`close ${item.title} details`}
      className="inspector"
    >
      <header className="inspector__head">
        <span className="inspector__icon" aria-hidden="true">
          {item.icon}
        </span>
        <h2 id={headingId}>{item.title}</h2>
        <div className="inspector__chips">
          {category && <span className="chip">{category}</span>}
          <span className="chip">persona: {personaId}</span>
          <span className={`chip${active ? ' chip--green' : ''}`}>{status}</span>
        </div>
      </header>
      <div className="inspector__body">
        <p className="inspector__overview">{item.description}</p>
        {longForm.trim() !== '' && (
          <Section title="Instructions">
            <div className="inspector__prose">
              <Markdown text={longForm} />
            </div>
          </Section>
        )}
        {isAgent ? (
          <Section title="Skills">
            {bundled.length === 0 ? (
              <p>This agent brings no bundled skills.</p>
            ) : (
              <ul className="inspector__chip-list">
                {bundled.map((s) => (
                  <li key={s} className="chip">
                    {s}
                  </li>
                ))}
              </ul>
            )}
          </Section>
        ) : (
          <Section title="Tools">
            <p>
              A skill specializes the assistant within its persona’s permitted tools — the active
              persona’s tool whitelist still applies.
            </p>
          </Section>
        )}
        {starters.length > 0 && (
          <Section title="Example prompts">
            <ul>
              {starters.map((s, i) => (
                <li key={i}>{s}</li>
              ))}
            </ul>
          </Section>
        )}
        <Section title="Safety & permissions">
          {persona ? (
            <dl className="inspector__pairs">
              <dt>Safety profile</dt>
              <dd>{persona.safetyLabel}</dd>
              <dt>Read-only</dt>
              <dd>{persona.readOnly ? 'Yes' : 'No'}</dd>
              <dt>Guarded writes</dt>
              <dd>{persona.guardedWrite ? 'Yes — mutations are confirmed' : 'No'}</dd>
            </dl>
          ) : (
            <p>
              Inherits the <strong>{personaId}</strong> persona’s safety profile. Skills specialize
              the assistant but bypass no safety gate.
            </p>
          )}
        </Section>
      </div>
      <footer className="inspector__foot">
        {isAgent ? (
          <button type="button" className="btn btn--primary" onClick={() => onAction()}>
            {active ? 'Active → open chat' : 'Activate'}
          </button>
        ) : (
          <button
            type="button"
            className="btn btn--primary"
            aria-pressed={active}
            onClick={() => onAction()}
          >
            {active ? 'Added' : 'Add'}
          </button>
        )}
      </footer>
    </Drawer>
  );
}
